// Fills a folder with the demo's pictures: BMP, DIB, JPEG and GIF files, small and large, wide and
// tall, one that cannot be decoded, with modification times spread over several years. Their
// order by time differs from the order in which the folder is scanned (by pattern, then name).
// Usage: lk_make_demo_folder <folder>
#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/PictureFiles.h"

#include <QColor>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using testsupport::encodeBmp;
using testsupport::encodeGif;
using testsupport::encodeJpeg;
using testsupport::gradientImage;
using testsupport::JpegOptions;
using testsupport::photoLikeImage;
using testsupport::quadrantImage;
using testsupport::solidImage;

// `bytes` is a plain function pointer, so the lambdas in the table cannot capture anything; each
// picture is made only when its file is about to be written.
struct DemoFile {
    const char* name;
    int year, month, day;
    std::string (*bytes)();
};

JpegOptions progressive() {
    JpegOptions options;
    options.progressive = true;
    return options;
}

JpegOptions gray() {
    JpegOptions options;
    options.colour = JpegOptions::Colour::Gray;
    return options;
}

// Two frames of one size with the same four colours, each moved on by one argument, so that every
// quadrant changes from frame to frame.
std::vector<QImage> blinkingFrames() {
    return {quadrantImage(400, 300, Qt::red, Qt::yellow, Qt::blue, Qt::green),
            quadrantImage(400, 300, Qt::green, Qt::red, Qt::yellow, Qt::blue)};
}

// In time order; the oldest, shown first, is a photo-like landscape picture.
const DemoFile demoFiles[] = {
    {"Landschaft.jpg", 2012, 4, 12, [] { return encodeJpeg(photoLikeImage(1600, 1200)); }},
    {"kacheln.bmp", 2013, 8, 30,
     [] {
         return encodeBmp(quadrantImage(800, 600, QColor(200, 40, 40), QColor(40, 160, 60),
                                        QColor(40, 70, 200), QColor(230, 200, 30)));
     }},
    {"Turm.gif", 2014, 2, 14, [] { return encodeGif({gradientImage(300, 900)}); }},
    {"Panorama.jpg", 2015, 6, 1,
     [] { return encodeJpeg(photoLikeImage(2400, 500, 12, 7), progressive()); }},
    {"winzig.dib", 2016, 12, 24,
     [] {
         return encodeBmp(quadrantImage(32, 24, Qt::black, Qt::white, Qt::white, Qt::black), 8);
     }},
    {"Hochformat.jpg", 2017, 7, 7, [] { return encodeJpeg(photoLikeImage(900, 1600, 12, 3)); }},
    {"kaputt.jpg", 2018, 3, 3, [] { return std::string("Dies ist kein Bild, nur Text.\n"); }},
    {"Streifen.bmp", 2019, 10, 10, [] { return encodeBmp(gradientImage(1200, 120), 32); }},
    {"Blinker.gif", 2020, 5, 5, [] { return encodeGif(blinkingFrames(), 50); }},
    {"Grau.jpg", 2021, 9, 9, [] { return encodeJpeg(photoLikeImage(1024, 768, 20, 5), gray()); }},
    {"GROSS.BMP", 2022, 1, 15, [] { return encodeBmp(gradientImage(3000, 2000)); }},
    {"Punkt.gif", 2023, 6, 6, [] { return encodeGif({solidImage(8, 8, QColor(250, 140, 20))}); }},
    {"Ziegel.dib", 2024, 11, 11,
     [] {
         return encodeBmp(quadrantImage(640, 480, QColor(150, 60, 30), QColor(180, 90, 50),
                                        QColor(180, 90, 50), QColor(150, 60, 30)));
     }},
};

} // namespace

// Returns 0 when the whole table is written, 1 when a file fails and 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lk_make_demo_folder <folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    // File names are simply appended, so the folder has to end in a slash: `demo` becomes `demo/`,
    // and `demo/` stays as it is.
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    // The first failure ends the run; files written before it stay in the folder, and the lines
    // already printed name them.
    try {
        for (const DemoFile& file : demoFiles) {
            const std::string path = folder + file.name;
            testsupport::writeFile(path, file.bytes());
            // Comes after the write, which would otherwise set the time to the present. All files
            // get ten o'clock local time on their day, so the dates in the table alone decide the
            // order by time.
            testsupport::setModificationTime(
                path, testsupport::localTime(file.year, file.month, file.day, 10, 0, 0));
            // Printed once the bytes and the time are both in place.
            std::printf("%04d-%02d-%02d  %s\n", file.year, file.month, file.day, file.name);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "lk_make_demo_folder: %s\n", failure.what());
        return 1;
    }
    return 0;
}
