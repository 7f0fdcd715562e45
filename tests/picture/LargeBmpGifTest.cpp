// Large valid BMP and GIF pictures show, streamed and reduced to their draw size, whatever their
// size up to their formats' own limits; a GIF frame that reaches far past its small screen shows
// the part the screen holds.
#include "tests/support/pictures/Loading.h"

#include "host/picture/PictureLimits.h"
#include "host/picture/RowReducer.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/BmpGifClaims.h"
#include "tests/support/pictures/GifRuns.h"
#include "tests/support/pictures/LargePictures.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::TempFolder;

// The colour at the middle of each band of rows in `picture`, drawn from a picture of `height`
// rows cut into `bands`, against `colourOfRow(y)`, y a row of the natural picture.
template <class ColourOfRow>
void expectBands(const QImage& picture, int height, int bands, int x, ColourOfRow colourOfRow) {
    for (int band = 0; band < bands; ++band) {
        const int y =
            static_cast<int>((band * 2 + 1) * static_cast<long long>(height) / (bands * 2));
        const int shownY = static_cast<int>(static_cast<long long>(y) * picture.height() / height);
        EXPECT_EQ(picture.pixel(x, shownY), colourOfRow(y) | 0xFF000000u)
            << "band " << band << " at " << x << "," << shownY;
    }
}

// Frames of 60000 by 4000 pixels on a screen of 100 by 100, 175 KB: the screen shows its corner.
TEST(LargeGifTest, AFrameFarLargerThanItsScreenShowsTheCornerOnTheScreen) {
    TempFolder folder;
    for (const bool interlaced : {false, true}) {
        const std::string path =
            folder.write("frame.gif", testsupport::gifFrameOnScreen(QSize(60000, 4000),
                                                                    QSize(100, 100), interlaced));
        const host::Picture picture = picturetest::loadNatural(path);
        ASSERT_EQ(picture.naturalSize, QSize(100, 100));
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; x += 33) {
                ASSERT_EQ(picture.image.pixel(x, y),
                          testsupport::gifFrameOnScreenColour(y) | 0xFF000000u)
                    << x << "," << y << (interlaced ? ", interlaced" : "");
            }
        }
    }
}

// An interlaced frame of 64000 by 19000 pixels on a screen 100 pixels wide, 870 KB: reduced while
// its passes arrive, it is what the screen's picture gives scaled smoothly.
TEST(LargeGifTest, AnInterlacedFrameWiderThanItsTallScreenIsReducedAsItsPassesArrive) {
    const QSize screen(100, 19000);
    TempFolder folder;
    const std::string path =
        folder.write("frame.gif", testsupport::gifFrameOnScreen(QSize(64000, 19000), screen, true));
    QImage whole(screen, QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(whole.scanLine(y));
        std::fill(row, row + screen.width(), testsupport::gifFrameOnScreenColour(y) | 0xFF000000u);
    }
    const QSize drawn(7, 1063);
    const host::Picture picture = picturetest::loadAt(path, drawn);
    ASSERT_EQ(picture.naturalSize, screen);
    EXPECT_TRUE(picture.image ==
                whole.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// GIFs of 12000 by 9000 pixels (87 KB) and, interlaced, of 8200 by 8200, both beyond the 64
// megapixels the loader once refused, show their bands.
TEST(LargeGifTest, AGifBeyondTheOldPixelBoundShows) {
    TempFolder folder;
    for (const auto& [size, interlaced] :
         {std::pair{QSize(12000, 9000), false}, std::pair{QSize(8200, 8200), true}}) {
        ASSERT_GT(static_cast<long long>(size.width()) * size.height(), host::MaxPictureBytes / 4);
        const std::string path =
            folder.write("bands.gif", testsupport::gifOfBands(size, interlaced));
        const QSize drawn(1417, 1063);
        const host::Picture picture = picturetest::loadAt(path, drawn);
        ASSERT_EQ(picture.naturalSize, size);
        ASSERT_EQ(picture.image.size(), drawn);
        const int height = size.height();
        expectBands(picture.image, height, 8, 700, [height](int y) {
            return testsupport::bandColours()[static_cast<std::size_t>(
                testsupport::bandOfRow(y, height, 8))];
        });
    }
}

// An interlaced frame drawn so large that the sums of rows reduced in any order would break the
// memory bound (4900x3900, 19 megapixels) keeps its rows until they are due instead, as the
// loader always did: the same pixels, also cut part of the way through its passes.
TEST(LargeGifTest, AnInterlacedFrameDrawnVeryLargeKeepsItsRowsUntilDue) {
    const QSize size(5000, 4000), drawn(4900, 3900);
    ASSERT_FALSE(host::RowReducer::fitsInAnyOrder(drawn, host::RowReducer::PixelFormat::Opaque));
    std::mt19937 random(3);
    const std::string bytes = testsupport::encodeGifRuns(
        {.screen = size,
         .frame = QRect(QPoint(0, 0), size),
         .interlaced = true,
         .palette = testsupport::bandColours(),
         .runsOf = [&random, &size](int y) {
             // Rows of one colour in bands, and rows of runs of every colour between them.
             if (y / 100 % 2 == 0) {
                 return std::vector<testsupport::Run>{
                     {static_cast<std::uint8_t>(y / 200 % 8), size.width()}};
             }
             std::vector<testsupport::Run> runs;
             for (int x = 0; x < size.width();) {
                 const int length =
                     std::min(size.width() - x, static_cast<int>(random() % 700) + 1);
                 runs.push_back({static_cast<std::uint8_t>(random() % 8), length});
                 x += length;
             }
             return runs;
         }});
    TempFolder folder;
    for (const std::size_t length : {bytes.size(), bytes.size() * 2 / 3}) {
        const std::string cut = bytes.substr(0, length);
        const host::Picture picture =
            picturetest::loadAt(folder.write("interlaced.gif", cut), drawn);
        EXPECT_TRUE(picture.image ==
                    picturetest::loadNatural(folder.write("natural.gif", cut))
                        .image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
            << length << " bytes";
    }
}

// The picture writeBmpOfBands makes of `size` at `bits`, reduced to `drawn` by the row reducer
// from rows held whole, which matches Qt's smooth scaling.
QImage bandsReduced(QSize size, int bits, QSize drawn) {
    host::RowReducer reducer(size, drawn);
    std::vector<QRgb> row(static_cast<std::size_t>(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            row[static_cast<std::size_t>(x)] = testsupport::bmpOfBandsColour(size, bits, x, y);
        }
        reducer.addRows(reinterpret_cast<const uchar*>(row.data()), 0, 1);
    }
    return reducer.takeImage();
}

// Rows too wide to hold even one in a band (300000 pixels, 1.2 MB of pixels) are read, converted
// and reduced a piece at a time, to the pixels the same rows give held whole; cut inside a row,
// the rows before show and mid grey below.
TEST(LargeBmpTest, RowsTooWideToHoldAreReducedAPieceAtATime) {
    TempFolder folder;
    const QSize drawn(1003, 3);
    for (const int bits : {1, 4, 8, 24}) {
        const QSize size(300007, 6);
        const std::string path = folder.path() + "wide.bmp";
        testsupport::writeBmpOfBands(path, size, bits);
        const host::Picture picture = picturetest::loadAt(path, drawn);
        ASSERT_EQ(picture.naturalSize, size);
        EXPECT_TRUE(picture.image == bandsReduced(size, bits, drawn)) << bits << " bits";

        // Cut inside the fourth stored row: the three lowest rows show, mid grey above.
        const std::uint64_t rowBytes =
            (static_cast<std::uint64_t>(size.width()) * bits + 31) / 32 * 4;
        std::filesystem::resize_file(path, 14 + 40 + (bits <= 8 ? 4u << bits : 0) + rowBytes * 3 +
                                               rowBytes / 2);
        const QImage cut = picturetest::loadNatural(path).image;
        ASSERT_EQ(cut.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            for (const int x : {0, 150000, 300006}) {
                EXPECT_EQ(cut.pixel(x, y),
                          y < 3 ? qRgb(128, 128, 128)
                                : testsupport::bmpOfBandsColour(size, bits, x, y) | 0xFF000000u)
                    << bits << " bits, cut, " << x << "," << y;
            }
        }
    }
}

// A 1-bit BMP of 8200 by 8200 (8.4 MB), beyond the 64 megapixels the loader once refused, shows
// its bands; so does a run-length one of the same size.
TEST(LargeBmpTest, ABmpBeyondTheOldPixelBoundShows) {
    const QSize size(8200, 8200);
    ASSERT_GT(static_cast<long long>(size.width()) * size.height(), host::MaxPictureBytes / 4);
    TempFolder folder;
    const std::string path = folder.path() + "bands.bmp";
    testsupport::writeBmpOfBands(path, size, 1);
    const QSize drawn(1063, 1063);
    const host::Picture picture = picturetest::loadAt(path, drawn);
    ASSERT_EQ(picture.naturalSize, size);
    for (const int x : {200, 800}) {
        expectBands(picture.image, size.height(), 8, x, [&size, x, drawn](int y) {
            return testsupport::bmpOfBandsColour(size, 1, x * size.width() / drawn.width(), y);
        });
    }
    const std::string column =
        folder.write("column.bmp", testsupport::rleRowsOfOnePixel(size, 4100));
    const host::Picture runs = picturetest::loadAt(column, drawn);
    ASSERT_EQ(runs.naturalSize, size);
    EXPECT_EQ(runs.image.pixel(100, 500), qRgb(0, 0, 0));
    EXPECT_GT(qRed(runs.image.pixel(531, 500)), 0) << "the white line down the middle";
}

// 250000 run-length rows of 65535 pixels, each one pixel and an end of line: a valid picture in
// 1 MB, the rows costing per run, not per pixel.
TEST(LargeBmpTest, RunLengthRowsOfAFewRunsCostTheirRuns) {
    const QSize size(65535, 250000);
    TempFolder folder;
    const std::string path = folder.write("rows.bmp", testsupport::rleRowsOfOnePixel(size, 0));
    const host::Picture picture = picturetest::loadAt(path, QSize(278, 1063));
    ASSERT_EQ(picture.naturalSize, size);
    EXPECT_EQ(picture.image.pixel(100, 500), qRgb(0, 0, 0));
    EXPECT_GT(qRed(picture.image.pixel(0, 500)), 0) << "the white line down the left edge";
}

// Runs that go on far past the row's end (more than 2^31 pixels of them) are cut there, and the
// count of the row's pixels does not overflow.
TEST(LargeBmpTest, RunsFarPastTheRowsEndAreCutThere) {
    const QSize size(10, 2);
    std::string data;
    for (int k = 0; k < 8'500'000; ++k) {
        data += std::string("\xFF\1", 2);
    }
    data += std::string("\0\0\x0A\2\0\1", 6);
    TempFolder folder;
    const std::string path = folder.write(
        "runs.bmp", testsupport::rleBmp(size, false, {0x000000, 0xFF0000, 0x00FF00}, data));
    const QImage shown = picturetest::loadNatural(path).image;
    EXPECT_EQ(shown.pixel(9, 1), qRgb(255, 0, 0)) << "the lower row, stored first";
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 255, 0));
}

} // namespace
