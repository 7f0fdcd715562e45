// Each kind of file the viewer shows comes out with its own size and its own pixels.
#include "tests/support/pictures/Loading.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/ImageCompare.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using picturetest::loadNatural;
using testsupport::JpegOptions;
using testsupport::TempFolder;
using Colour = JpegOptions::Colour;

// The channels of red and blue are far apart, so mixing up their order cannot pass: red read
// backwards is (40, 30, 230), 190 away in two channels, against a tolerance of at most 8.
const QColor Red(230, 30, 40), Green(40, 200, 60), Blue(30, 60, 220), Ivory(250, 245, 225);

// The last two fields have defaults, so a lossless colour format needs just the first three. A
// tolerance of 0 also switches on the comparison of the whole picture.
struct FormatCase {
    const char* label;
    const char* name;
    std::function<std::string(const QImage&)> encode;
    // The picture the file holds differs from the source only for gray files.
    bool gray = false;
    // Largest allowed channel difference in the quarters' middles; 0 for lossless formats.
    int tolerance = 0;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.label;
}

// The options are captured by value because the returned encoder runs inside the test, long after
// this call and its parameter are gone.
std::function<std::string(const QImage&)> jpeg(JpegOptions options) {
    return [options](const QImage& image) { return testsupport::encodeJpeg(image, options); };
}

std::function<std::string(const QImage&)> bmp(int bits) {
    return [bits](const QImage& image) { return testsupport::encodeBmp(image, bits); };
}

std::string gif(const QImage& image) {
    return testsupport::encodeGif({image});
}

// Qt copies RGB32 pixels as they are into surfaces with alpha, so the unused byte must be 0xFF.
bool paddingIsOpaque(const QImage& image) {
    // In the premultiplied format the top byte is real alpha, so there is no unused byte to check.
    if (image.format() != QImage::Format_RGB32) {
        return true;
    }
    for (int y = 0; y < image.height(); ++y) {
        // The raw row is read because QImage::pixel() reports RGB32 pixels as opaque whatever the
        // byte holds, which would hide the mistake.
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The shift binds tighter than the comparison. 0xFFE61E28 passes, while the same red
            // stored as 0x00E61E28 fails.
            if (row[x] >> 24 != 0xFF) {
                return false;
            }
        }
    }
    return true;
}

class FormatTest : public testing::TestWithParam<FormatCase> {};

// Runs each encoder on the same four-coloured source and loads the result at its natural size. The
// width of 61 also exercises row padding: a 24-bit BMP row takes 183 bytes and is padded to 184.
TEST_P(FormatTest, HasItsNaturalSizeAndItsColours) {
    const FormatCase& c = GetParam();
    // An odd size, so that nothing relies on blocks of 8 or 16 pixels.
    const QImage source = testsupport::quadrantImage(61, 43, Red, Green, Blue, Ivory);
    TempFolder folder;
    const std::string path = folder.write(c.name, c.encode(source));

    const host::Picture picture = loadNatural(path);
    EXPECT_EQ(picture.naturalSize, QSize(61, 43));
    // An assertion that ends the test, since the pixel reads below rely on these dimensions.
    ASSERT_EQ(picture.image.size(), QSize(61, 43));
    EXPECT_TRUE(picture.image.format() == QImage::Format_RGB32 ||
                picture.image.format() == QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(paddingIsOpaque(picture.image));

    // A gray file has lost its colours for good, so it is measured against Qt's gray version of
    // the source.
    const QImage expected = c.gray ? source.convertToFormat(QImage::Format_Grayscale8) : source;
    // The quarters meet near x = 30 and y = 21. Points this far from the borders avoid the places
    // where JPEG compression blends neighbouring colours.
    for (const QPoint middle : {QPoint(15, 10), QPoint(45, 10), QPoint(15, 32), QPoint(45, 32)}) {
        EXPECT_LE(testsupport::channelDistance(picture.image, middle, expected.pixelColor(middle)),
                  c.tolerance)
            << "at " << middle.x() << "," << middle.y();
    }
    // Comparing with exactly 0.0 is sound because the mean of differences that are all zero has no
    // rounding error. Lossy files are judged by the four points alone.
    if (c.tolerance == 0) {
        EXPECT_EQ(testsupport::meanAbsoluteDifference(picture.image, expected), 0.0);
    }
}

// Labels serve as test names and must stay distinct. JPEG rows spell out the gray flag because the
// tolerance comes after it. In the misnamed files the tolerance follows the encoder, not the
// extension, so JpegNamedGif has 8 and the other two have 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FormatTest,
    testing::Values(FormatCase{"Bmp24", "a.bmp", bmp(24)}, FormatCase{"Bmp32", "a.bmp", bmp(32)},
                    FormatCase{"Bmp8", "a.bmp", bmp(8)}, FormatCase{"Bmp4", "a.bmp", bmp(4)},
                    FormatCase{"DibNamedBmp", "a.dib", bmp(24)}, FormatCase{"Gif", "a.gif", gif},
                    FormatCase{"JpegBaseline", "a.jpg", jpeg({}), false, 8},
                    FormatCase{"JpegProgressive", "a.jpg", jpeg({.progressive = true}), false, 8},
                    FormatCase{"JpegArithmetic", "a.jpg", jpeg({.arithmetic = true}), false, 8},
                    FormatCase{"JpegArithmeticProgressive", "a.jpg",
                               jpeg({.progressive = true, .arithmetic = true}), false, 8},
                    FormatCase{"JpegGray", "a.jpg", jpeg({.colour = Colour::Gray}), true, 3},
                    FormatCase{"JpegCmyk", "a.jpg", jpeg({.colour = Colour::Cmyk}), false, 8},
                    FormatCase{"JpegYcck", "a.jpg", jpeg({.colour = Colour::Ycck}), false, 8},
                    // The content decides, not the name.
                    FormatCase{"BmpNamedJpg", "a.jpg", bmp(24)},
                    FormatCase{"GifNamedBmp", "a.BMP", gif},
                    FormatCase{"JpegNamedGif", "a.gif", jpeg({}), false, 8}),
    [](const testing::TestParamInfo<FormatCase>& row) { return row.param.label; });

// Ivory instead of white shows that the colours come from the file's palette: a reader assuming
// black and white would fail. The 37 pixels of a row fill five bytes only partly, so leftover bits
// must be skipped.
TEST(BmpTest, OneBitPicturesKeepTheirTwoColours) {
    const QImage source = testsupport::quadrantImage(37, 20, Qt::black, Ivory, Ivory, Qt::black);
    TempFolder folder;
    const host::Picture picture = loadNatural(testsupport::writeBmp(folder, "mono.bmp", source, 1));
    ASSERT_EQ(picture.image.size(), source.size());
    EXPECT_EQ(testsupport::meanAbsoluteDifference(picture.image, source), 0.0);
}

// Neighbouring pixels differ here, so a shifted row or column shows up, which flat quarters could
// hide. At 24 bits a row has 609 bytes and is padded to 612; at 32 bits none is needed.
TEST(BmpTest, DetailedPicturesArePixelExact) {
    const QImage source = testsupport::photoLikeImage(203, 117, 40);
    TempFolder folder;
    for (const int bits : {24, 32}) {
        const host::Picture picture =
            loadNatural(testsupport::writeBmp(folder, "detail.bmp", source, bits));
        EXPECT_EQ(testsupport::meanAbsoluteDifference(picture.image, source), 0.0) << bits;
    }
}

// Each frame fills the whole picture with another colour, so showing a later frame cannot match
// the red one.
TEST(GifTest, ShowsTheFirstFrameOfAnAnimation) {
    TempFolder folder;
    const std::string path = testsupport::writeGif(folder, "anim.gif",
                                                   {testsupport::solidImage(40, 30, Red),
                                                    testsupport::solidImage(40, 30, Green),
                                                    testsupport::solidImage(40, 30, Blue)});
    const host::Picture picture = loadNatural(path);
    EXPECT_EQ(picture.naturalSize, QSize(40, 30));
    EXPECT_EQ(
        testsupport::meanAbsoluteDifference(picture.image, testsupport::solidImage(40, 30, Red)),
        0.0);
}

// The fixed seed gives the same file on every run. The 76,800 pixels far exceed what a GIF string
// table of at most 4096 codes can take in without being cleared.
TEST(GifTest, ManyColoursInNoiseSurviveExactly) {
    // Random indexes fill the compressor's string table quickly, so it is cleared many times.
    std::mt19937 random(7);
    QImage source(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // The remainder is used because std::uniform_int_distribution may give different
            // values in different standard libraries. The 256 indexes map to 256 distinct colours,
            // as many as a GIF palette can hold, so nothing has to be approximated.
            const int index = static_cast<int>(random() % 256);
            source.setPixel(x, y, qRgb(index, 255 - index, index / 2));
        }
    }
    TempFolder folder;
    const host::Picture picture = loadNatural(testsupport::writeGif(folder, "noise.gif", {source}));
    EXPECT_EQ(testsupport::meanAbsoluteDifference(picture.image, source), 0.0);
}

// The bytes FF and FE never occur in UTF-8, so the name has to reach the system byte for byte; a
// detour through QString's UTF-8 conversion would replace them and the file would not be found.
TEST(PathTest, NamesThatAreNotUtf8Load) {
    TempFolder folder;
    const std::string path =
        testsupport::writeBmp(folder, "Bild \xE4\xFF\xFE.bmp", testsupport::solidImage(5, 4, Red));
    EXPECT_EQ(loadNatural(path).naturalSize, QSize(5, 4));
}

} // namespace
