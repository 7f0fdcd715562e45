// The loader hands back exactly the size the picture is drawn at, scaled smoothly, and decodes a
// large JPEG only at the scale that size needs.
#include "tests/support/pictures/Loading.h"

#include "host/picture/jpeg/JpegScale.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/ImageCompare.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include <functional>
#include <string>
#include <tuple>

namespace {

using picturetest::loadAt;
using testsupport::TempFolder;

// One way of writing a picture to disk. The encoder takes the image as a parameter so that each
// test supplies its own source. The label becomes part of the test name, and the draw size test
// also compares it with "JpegTurned" to know which natural size to expect, so renaming that row
// means changing the comparison too.
struct KindCase {
    const char* label;
    const char* name;
    std::function<std::string(const QImage&)> encode;
};

// GoogleTest finds this through argument-dependent lookup; without it, a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.label;
}

const KindCase Kinds[] = {
    {"Jpeg", "p.jpg", [](const QImage& i) { return testsupport::encodeJpeg(i); }},
    {"JpegProgressive", "p.jpg",
     [](const QImage& i) { return testsupport::encodeJpeg(i, {.progressive = true}); }},
    {"JpegTurned", "p.jpg",
     [](const QImage& i) { return testsupport::encodeJpeg(i, {.exifOrientation = 6}); }},
    {"Bmp", "p.bmp", [](const QImage& i) { return testsupport::encodeBmp(i); }},
    {"Gif", "p.gif", [](const QImage& i) { return testsupport::encodeGif({i}); }},
};

class DrawSizeTest : public testing::TestWithParam<std::tuple<KindCase, QSize>> {};

// The callback passed to the loader ignores the natural size it is given and always answers with
// the case's draw size, while the sizes it was asked about are collected for the checks below.
TEST_P(DrawSizeTest, TheImageHasExactlyTheDrawSize) {
    const auto& [kind, drawn] = GetParam();
    TempFolder folder;
    const std::string path =
        folder.write(kind.name, kind.encode(testsupport::gradientImage(160, 90)));
    const picturetest::Loaded loaded =
        picturetest::loadWith(path, [drawn](QSize) { return drawn; });

    // EXIF orientation 6 means a quarter turn, so the 160 by 90 pixels stored in that file are
    // shown as 90 by 160. The loader has to report the size after the turn.
    const QSize natural = std::string(kind.label) == "JpegTurned" ? QSize(90, 160) : QSize(160, 90);
    // Comparing with a list of one element checks two things: the draw size is asked for exactly
    // once, and the question already carries the natural size.
    EXPECT_EQ(loaded.asked, std::vector<QSize>{natural});
    EXPECT_EQ(loaded.picture.naturalSize, natural);
    EXPECT_EQ(loaded.picture.image.size(), drawn);
    EXPECT_TRUE(loaded.picture.image.format() == QImage::Format_RGB32 ||
                loaded.picture.image.format() == QImage::Format_ARGB32_Premultiplied);
}

// Five kinds times nine sizes. The sizes include a single pixel, exactly half, one pixel below and
// above 160 by 90, and 333x17, which enlarges the width of a 160 by 90 picture while shrinking its
// height.
INSTANTIATE_TEST_SUITE_P(Sizes, DrawSizeTest,
                         testing::Combine(testing::ValuesIn(Kinds),
                                          testing::Values(QSize(1, 1), QSize(20, 11), QSize(80, 45),
                                                          QSize(159, 90), QSize(160, 90),
                                                          QSize(161, 91), QSize(333, 17),
                                                          QSize(17, 333), QSize(1000, 563))),
                         [](const auto& row) {
                             // GoogleTest wants names made of letters, digits and underscores that
                             // differ within the suite, which gives for example Bmp_159x90.
                             const QSize s = std::get<1>(row.param);
                             return std::string(std::get<0>(row.param).label) + "_" +
                                    std::to_string(s.width()) + "x" + std::to_string(s.height());
                         });

class HiddenDrawSizeTest : public testing::TestWithParam<KindCase> {};

// With nothing to draw, the size of the decoded image is left open; it must merely exist, and the
// natural size must still be right.
TEST_P(HiddenDrawSizeTest, AnEmptyDrawSizeStillDecodes) {
    TempFolder folder;
    const std::string path =
        folder.write(GetParam().name, GetParam().encode(testsupport::gradientImage(160, 90)));
    const host::Picture picture = loadAt(path, QSize(0, 0));
    EXPECT_FALSE(picture.image.isNull());
    // Comparing the product of the sides lets one check serve the turned JPEG as well, since 90 *
    // 160 equals 160 * 90.
    EXPECT_EQ(picture.naturalSize.width() * picture.naturalSize.height(), 160 * 90);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HiddenDrawSizeTest, testing::ValuesIn(Kinds),
                         [](const auto& row) { return std::string(row.param.label); });

// A file as large as a camera's, drawn smaller: decoding at a reduced DCT scale and scaling the
// rest smoothly must look like decoding everything and scaling smoothly. On this grainy picture
// the two differ by 0.5 to 1.1 of 255 per channel on average; scaling the full decode by nearest
// neighbour instead differs by 2.2 to 3.9, and so does too small a DCT scale.
constexpr double MaxMeanDifference = 1.5;

// Encoding a 2400 by 1600 picture twice is slow, so both files are written once and shared by all
// the cases, which only read them. The flag in the parameter picks the progressive file.
class ReducedScaleTest : public testing::TestWithParam<std::tuple<bool, QSize>> {
  protected:
    static void SetUpTestSuite() {
        // Held by pointer so that the folder is created and destroyed with the suite instead of
        // with the program's static objects.
        folder_ = new TempFolder;
        const QImage photo = testsupport::photoLikeImage(2400, 1600, 12);
        baseline_ = testsupport::writeJpeg(*folder_, "baseline.jpg", photo);
        progressive_ =
            testsupport::writeJpeg(*folder_, "progressive.jpg", photo, {.progressive = true});
    }
    static void TearDownTestSuite() { delete folder_; }

    static TempFolder* folder_;
    static std::string baseline_, progressive_;
};

TempFolder* ReducedScaleTest::folder_ = nullptr;
std::string ReducedScaleTest::baseline_, ReducedScaleTest::progressive_;

TEST_P(ReducedScaleTest, LooksLikeAFullDecodeScaledSmoothly) {
    const auto& [progressive, drawn] = GetParam();
    const std::string& path = progressive ? progressive_ : baseline_;
    // Qt's own reader decodes at full size here, which gives a reference that does not depend on
    // the loader's choice of scale.
    const QImage full = QImageReader(QString::fromStdString(path)).read();
    ASSERT_FALSE(full.isNull());
    // The aspect ratio has to be ignored for the 1594x600 case: keeping it would give a reference
    // of 900x600, which could not be compared.
    const QImage reference = full.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    const host::Picture picture = loadAt(path, drawn);
    ASSERT_EQ(picture.image.size(), drawn);
    EXPECT_LT(testsupport::meanAbsoluteDifference(picture.image, reference), MaxMeanDifference);
}

// An eighth of the picture is 300 by 200, and each size in proportion lies just below a multiple
// of that: 290x193 fits in 1/8, 580x387 in 2/8 (600 by 400), 2080x1387 in 7/8 (2100 by 1400). For
// 1594x600 the height alone would need 3/8, but the width needs 6/8 (1800).
INSTANTIATE_TEST_SUITE_P(
    ScreenSizes, ReducedScaleTest,
    // One size for each DCT scale from 1/8 to 7/8, and one off the proportions.
    testing::Combine(testing::Bool(),
                     testing::Values(QSize(290, 193), QSize(580, 387), QSize(880, 587),
                                     QSize(1190, 793), QSize(1480, 987), QSize(1790, 1193),
                                     QSize(2080, 1387), QSize(1594, 600))),
    [](const auto& row) {
        const QSize s = std::get<1>(row.param);
        return std::string(std::get<0>(row.param) ? "Progressive" : "Baseline") + "_" +
               std::to_string(s.width()) + "x" + std::to_string(s.height());
    });

// Enlarged, a sharp edge between black and white becomes a smooth ramp of grays.
TEST(EnlargementTest, SmallPicturesAreEnlargedSmoothly) {
    const QImage source =
        testsupport::quadrantImage(32, 16, Qt::black, Qt::white, Qt::black, Qt::white);
    TempFolder folder;
    const host::Picture picture =
        loadAt(testsupport::writeBmp(folder, "small.bmp", source), QSize(320, 160));
    // The picture grows tenfold, so the edge in the middle of the source lands near x = 160 on
    // every row. Nearest neighbour would leave no gray there at all, while smooth scaling spreads
    // the step over several pixels. One channel is enough because the colours are all neutral.
    int grays = 0;
    for (int x = 0; x < 320; ++x) {
        const int level = qRed(picture.image.pixel(x, 80));
        grays += level > 10 && level < 245 ? 1 : 0;
    }
    EXPECT_GE(grays, 4);
}

// The expected numerator counts eighths: 3 stands for a decode at 3/8 of the stored size.
struct ScaleCase {
    QSize stored, target;
    int numerator;
};

// The suite has no name generator, so its tests are merely numbered and this text is what
// identifies a failing case.
void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.stored.width() << "x" << c.stored.height() << " to " << c.target.width() << "x"
         << c.target.height();
}

class JpegScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(JpegScaleTest, PicksTheSmallestScaleThatCoversTheTarget) {
    EXPECT_EQ(host::jpegScaleNumerator(GetParam().stored, GetParam().target), GetParam().numerator);
}

// Both sides must be covered: 6000x4000 at 2/8 is 1500 by 1000, too small for 1594x1063, so 3/8
// (2250 by 1500) is chosen. The result stays between 1 and 8, even for enlargements and empty
// targets. A target with one empty side counts as empty: 1594x0 gives 1, although its width alone
// would need 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpegScaleTest,
    testing::Values(
        // 6000/8 is exactly 750: an eighth covers 750 but not 751.
        ScaleCase{{6000, 4000}, {750, 500}, 1}, ScaleCase{{6000, 4000}, {751, 500}, 2},
        ScaleCase{{6000, 4000}, {750, 501}, 2},
        // The decoded size is rounded up: 100/8 gives 13.
        ScaleCase{{100, 100}, {13, 13}, 1}, ScaleCase{{100, 100}, {14, 13}, 2},
        ScaleCase{{6000, 4000}, {1594, 1063}, 3}, ScaleCase{{6000, 4000}, {1903, 1063}, 3},
        ScaleCase{{4000, 6000}, {709, 1063}, 2}, ScaleCase{{6000, 4000}, {6000, 4000}, 8},
        // An enlarged picture is decoded at its own size.
        ScaleCase{{640, 480}, {1417, 1063}, 8}, ScaleCase{{640, 480}, {641, 480}, 8},
        ScaleCase{{640, 480}, {640, 481}, 8}, ScaleCase{{65500, 65500}, {1063, 1063}, 1},
        ScaleCase{{6000, 4000}, {0, 0}, 1}, ScaleCase{{6000, 4000}, {1594, 0}, 1}));

} // namespace
