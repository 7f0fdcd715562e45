// Large valid BMP and GIF pictures show, streamed and reduced to their draw size, whatever their
// size up to their formats' own limits; a GIF frame that reaches far past its small screen shows
// the part the screen holds.
#include "tests/support/pictures/Loading.h"

#include "host/picture/PictureLimits.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/LargePictures.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <utility>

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
        expectBands(picture.image, size.height(), 8, 700, [&size](int y) {
            return testsupport::bandColours()[static_cast<std::size_t>(
                testsupport::bandOfRow(y, size.height(), 8))];
        });
    }
}

} // namespace
