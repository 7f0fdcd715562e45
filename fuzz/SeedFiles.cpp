// Writes the starting inputs of the fuzzers: every file of the hostile corpus and sound pictures
// of each kind for the picture loader, time texts for the time key, ICC profiles of each kind
// for the colour profile reader.
// Usage: fuzz_seeds pictures|dates|profiles <folder>
#include "fuzz/BmpGifSeeds.h"
#include "fuzz/JpegSeeds.h"
#include "tests/support/colour/TestProfiles.h"
#include "tests/support/hostile/Corpus.h"
#include "tests/support/pictures/PictureFiles.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Binary mode keeps line-feed bytes inside a picture from being translated on Windows, and
// truncation lets a second run replace the seeds of the first. The stream creates the file but not
// its folder, so `folder` must exist beforehand.
void write(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file claiming a picture this large decodes for seconds (the data that is missing is filled
// in): as a seed it would slow every mutation of it to a crawl. The corpus tests show it.
bool decodesForSeconds(const hostile::CorpusEntry& entry) {
    const QSize natural = entry.expected.natural;
    // Widened before the multiplication, since 100000 by 100000 pixels would overflow an int. The
    // limit itself still passes: 10000 by 10000 is kept as a seed, 10001 by 10000 is not.
    return static_cast<long long>(natural.width()) * natural.height() > 100'000'000;
}

void writePictures(const std::string& folder) {
    int written = 0;
    for (const hostile::CorpusEntry& entry : hostile::hostileCorpus()) {
        // An entry with `make` set is passed over whatever its size; for the others the claimed
        // size decides, not the length of the bytes.
        if (!entry.make && !decodesForSeconds(entry)) {
            write(folder, entry.label, entry.bytes);
            ++written;
        }
    }
    const QImage photo = testsupport::photoLikeImage(40, 30);
    write(folder, "sound.bmp", testsupport::encodeBmp(photo));
    write(folder, "sound-8.bmp", testsupport::encodeBmp(testsupport::solidImage(9, 7, Qt::red), 8));
    write(folder, "sound.gif", testsupport::encodeGif({photo, photo}));
    write(folder, "sound.jpg", testsupport::encodeJpeg(photo));
    // EXIF orientation 6 asks for a quarter turn clockwise, so these 40 by 30 stored pixels are to
    // be shown as 30 by 40.
    write(folder, "sound-exif.jpg", testsupport::encodeJpeg(photo, {.exifOrientation = 6}));
    const auto bytesOf = [](const colourtest::Icc& icc) {
        return std::string(icc.begin(), icc.end());
    };
    const std::string lut = bytesOf(colourtest::rotatingLutProfile(colourtest::LutType::MAB));
    write(folder, "tagged-adobe.jpg",
          testsupport::encodeJpeg(photo, {.iccProfile = bytesOf(colourtest::adobeRgbProfile())}));
    // Half the profile plus one byte makes two chunks for even and odd sizes alike: 1000 bytes
    // split into 501 and 499, 1001 into 501 and 500. Without the extra byte, 1001 would need a
    // third chunk for its last byte.
    write(folder, "tagged-lut-split.jpg",
          testsupport::encodeJpeg(photo, {.iccProfile = lut, .iccChunkBytes = lut.size() / 2 + 1}));
    write(folder, "tagged-cmyk.jpg",
          testsupport::encodeJpeg(photo, {.colour = testsupport::JpegOptions::Colour::Ycck,
                                          .iccProfile = bytesOf(colourtest::cmykLutProfile())}));
    write(folder, "exif-r03.jpg", testsupport::encodeJpeg(photo, {.exifAdobeRgb = true}));
    write(folder, "tagged.bmp",
          testsupport::encodeBmpWithProfile(photo, bytesOf(colourtest::swappedRedGreenProfile())));
    written += writeBmpGifSeeds(folder);
    written += writeJpegSeeds([&folder](const std::string& name, const std::string& bytes) {
        write(folder, name, bytes);
    });
    // The 10 stands for the files named one by one above, from sound.bmp to tagged.bmp, which are
    // not counted in `written`. Adding or removing one of them means changing this number too.
    std::printf("%d picture seeds\n", written + 10);
}

void writeDates(const std::string& folder) {
    const std::vector<std::string> texts = {
        "01.02.2003 04:05:06", "31.12.9999 23:59:59", "00.00.0000 00:00:00", "29.02.2000 12:00:00",
        "1.1.1 1:1:1",         "  8.08.2008",         "9e99.1e5.9e99",       "",
        "-1.-2.-003 -4:-5:-6", "01.02.2003 04:05",    "ab.cd.efgh ij:kl:mn",
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Names follow the position in the list, so date-3 is the leap day of 2000; inserting a
        // text in the middle renames the ones after it.
        write(folder, "date-" + std::to_string(i), texts[i]);
    }
    std::printf("%zu date seeds\n", texts.size());
}

void writeProfiles(const std::string& folder) {
    using colourtest::LutType;
    // RGB, gray and CMYK profiles are all here, so each model that lcms::deviceModel can return
    // has a seed.
    const std::vector<std::pair<std::string, colourtest::Icc>> profiles = {
        {"adobe-rgb.icc", colourtest::adobeRgbProfile()},
        {"prophoto-like.icc", colourtest::proPhotoLikeProfile()},
        {"swapped.icc", colourtest::swappedRedGreenProfile()},
        {"mft1.icc", colourtest::rotatingLutProfile(LutType::Mft1)},
        {"mft2.icc", colourtest::rotatingLutProfile(LutType::Mft2)},
        {"mab.icc", colourtest::rotatingLutProfile(LutType::MAB)},
        {"gray.icc", colourtest::grayProfile(2.2)},
        {"cmyk.icc", colourtest::cmykLutProfile()},
        {"float-table.icc", colourtest::withFloatTable(colourtest::adobeRgbProfile(), 4)},
    };
    for (const auto& [name, icc] : profiles) {
        write(folder, name, std::string(icc.begin(), icc.end()));
    }
    std::printf("%zu profile seeds\n", profiles.size());
}

} // namespace

int main(int argc, char** argv) {
    // Wrong arguments end with status 2 before any file is written.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s pictures|dates|profiles <folder>\n", argv[0]);
        return 2;
    }
    const std::string what = argv[1];
    if (what == "pictures") {
        writePictures(argv[2]);
    } else if (what == "dates") {
        writeDates(argv[2]);
    } else if (what == "profiles") {
        writeProfiles(argv[2]);
    } else {
        std::fprintf(stderr, "unknown seeds: %s\n", argv[1]);
        return 2;
    }
    return 0;
}
