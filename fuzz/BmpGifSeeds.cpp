/*
 * Builds a starting corpus of BMP and GIF files in three passes and a last single step, counting
 * the files as it goes. Small BMPs come from a table of layouts, each encoded from a picture whose
 * colour count and alpha are derived from its table entry. Small GIFs share one picture and differ
 * in their options, while the large ones arrive as finished byte strings. The last BMP is written
 * whole on disk and then cut short.
 */
#include "fuzz/BmpGifSeeds.h"

#include "tests/support/pictures/BmpGifClaims.h"
#include "tests/support/pictures/BmpVariants.h"
#include "tests/support/pictures/LargePictures.h"
#include "tests/support/pictures/PictureFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using testsupport::BmpVariant;
using Header = BmpVariant::Header;
using Coding = BmpVariant::Coding;

// Truncation lets a second run replace older seeds, and binary mode keeps newline bytes in the
// picture data untranslated. Opening a stream creates no directories, so the folder must exist
// beforehand.
void write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A small picture of at most `colours` colours (any number for 0), with alpha where asked.
QImage picture(int colours, bool alpha) {
    QImage image = testsupport::photoLikeImage(13, 7, 40);
    if (colours != 0) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The level alone fixes all three channels, so there are never more than `colours`
                // distinct colours. With 16 colours, pixel (5, 4) gives 17 % 16 = 1, then 1 * 255
                // / 15 = 17, hence (17, 238, 8). The max keeps a single colour from dividing by
                // zero.
                const int level = (x + y * 3) % colours * 255 / std::max(1, colours - 1);
                image.setPixel(x, y, qRgb(level, 255 - level, level / 2));
            }
        }
    }
    if (alpha) {
        // The format must have an alpha channel before the loop, or the values set there would be
        // lost.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Alpha grows by column from 0 to 12 * 19 = 228, so the picture mixes fully
                // transparent and partly opaque pixels.
                image.setPixel(x, y,
                               (image.pixel(x, y) & 0x00FFFFFFu) | static_cast<QRgb>(x * 19 % 256)
                                                                       << 24);
            }
        }
    }
    return image;
}

} // namespace

int writeBmpGifSeeds(const std::string& folder) {
    const struct {
        const char* name;
        BmpVariant variant;
    } bmps[] = {
        {"os2-8.bmp", {.header = Header::Os2, .bits = 8}},
        {"os2-24-top-down.bmp", {.header = Header::Os2, .bits = 24, .topDown = true}},
        {"os2v2-4.bmp", {.header = Header::Os2v2, .bits = 4}},
        {"bits1.bmp", {.bits = 1}},
        {"bits16.bmp", {.bits = 16}},
        {"bitfields-565.bmp",
         {.bits = 16, .coding = Coding::Bitfields, .masks = {0xF800, 0x07E0, 0x001F, 0}}},
        {"rle4.bmp", {.bits = 4, .coding = Coding::Rle4}},
        {"rle8-top-down.bmp", {.bits = 8, .coding = Coding::Rle8, .topDown = true}},
        {"v4-alpha.bmp",
         {.header = Header::V4,
          .bits = 32,
          .coding = Coding::Bitfields,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}}},
        {"v5-32.bmp",
         {.header = Header::V5,
          .bits = 32,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}}},
    };
    int written = 0;
    for (const auto& b : bmps) {
        // Palette depths get as many colours as their indices can address: 1 bit gives 2, 4 bits
        // 16, 8 bits 256. Deeper pixels keep the photo-like colours.
        const int colours = b.variant.bits <= 8 ? 1 << b.variant.bits : 0;
        const QImage image = picture(colours, b.variant.masks[3] != 0);
        write(folder + "/" + b.name, testsupport::encodeBmpVariant(image, b.variant).bytes);
        ++written;
    }
    const QImage image = picture(0, false);
    const std::vector<std::pair<const char*, testsupport::GifOptions>> gifs = {
        {"interlaced.gif", {.interlaced = true}},
        {"transparent.gif", {.transparentIndex = 3}},
        {"frame-on-screen.gif",
         {.screen = QSize(40, 30), .frameOffset = QPoint(7, 4), .backgroundIndex = 2}},
    };
    for (const auto& [name, options] : gifs) {
        // Two frames each, the second flipped top to bottom, so the frames differ.
        write(folder + "/" + name, testsupport::encodeGif({image, image.mirrored()}, options));
        ++written;
    }
    const std::vector<std::pair<const char*, std::string>> large = {
        {"frame-60000x4000-on-100x100.gif",
         testsupport::gifFrameOnScreen(QSize(60000, 4000), QSize(100, 100), false)},
        {"frame-60000x4000-on-100x100-interlaced.gif",
         testsupport::gifFrameOnScreen(QSize(60000, 4000), QSize(100, 100), true)},
        {"frame-64000x19000-on-100x19000-interlaced.gif",
         testsupport::gifFrameOnScreen(QSize(64000, 19000), QSize(100, 19000), true)},
        {"bands-12000x9000.gif", testsupport::gifOfBands(QSize(12000, 9000))},
        {"bands-30000x20000.gif", testsupport::gifOfBands(QSize(30000, 20000))},
        {"rle-rows-of-one-pixel-65535x250000.bmp",
         testsupport::rleRowsOfOnePixel(QSize(65535, 250000), 0)},
    };
    for (const auto& [name, bytes] : large) {
        write(folder + "/" + name, bytes);
        ++written;
    }
    // The 216 MB BMP of 9000x8000 as the fuzzers take it: its first megabyte.
    const std::string bmp = folder + "/bands-9000x8000-first-megabyte.bmp";
    testsupport::writeBmpOfBands(bmp, QSize(9000, 8000), 24);
    // Rows take 27000 bytes, so the cut at 1048576 bytes leaves fewer than 39 of the 8000 rows,
    // while the header still announces them all.
    std::filesystem::resize_file(bmp, std::uintmax_t{1} << 20);
    // The extra one is the shortened BMP, which no loop counted.
    return written + 1;
}
