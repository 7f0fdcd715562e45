// A BMP or GIF file cut off at any length shows the rows the reference decoder gives of the
// whole file, as many as the cut file holds whole, and mid grey for the rest; or, where not one
// row is whole, the placard. A whole file is never taken for a cut one.
#include "tests/picture/BmpGifPictures.h"
#include "tests/picture/BmpGifReference.h"
#include "tests/support/pictures/Loading.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/BmpVariants.h"
#include "tests/support/pictures/GifRuns.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using picturetest::Content;
using testsupport::BmpVariant;
using testsupport::TempFolder;
using Coding = BmpVariant::Coding;
using Header = BmpVariant::Header;

constexpr QRgb Grey = qRgb(128, 128, 128);

// The picture the file at `path` shows at its own size, or nothing for the placard.
std::optional<QImage> shown(const std::string& path) {
    try {
        return picturetest::loadNatural(path).image;
    } catch (const host::PictureLoadError&) {
        return std::nullopt;
    }
}

bool rowIs(const QImage& image, int y, const QImage& from, int fromY) {
    return std::equal(reinterpret_cast<const QRgb*>(image.constScanLine(y)),
                      reinterpret_cast<const QRgb*>(image.constScanLine(y)) + image.width(),
                      reinterpret_cast<const QRgb*>(from.constScanLine(fromY)));
}

bool rowIsGrey(const QImage& image, int y, int from = 0, int to = -1) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    return std::all_of(row + from, row + (to < 0 ? image.width() : to),
                       [](QRgb pixel) { return pixel == Grey; });
}

struct BmpCutCase {
    const char* label;
    BmpVariant variant;
};

void PrintTo(const BmpCutCase& c, std::ostream* out) {
    *out << c.label;
}

const BmpCutCase BmpCutCases[] = {
    {"Bits1", {.bits = 1}},
    {"Bits4", {.bits = 4}},
    {"Bits8", {.bits = 8}},
    {"Bits16", {.bits = 16}},
    {"Bits24", {.bits = 24}},
    {"Bits32WithAlpha",
     {.header = Header::V4,
      .bits = 32,
      .coding = Coding::Bitfields,
      .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}}},
    {"TopDown24", {.bits = 24, .topDown = true}},
    {"Os2Bits8", {.header = Header::Os2, .bits = 8}},
    {"Rle8", {.bits = 8, .coding = Coding::Rle8}},
    {"Rle4", {.bits = 4, .coding = Coding::Rle4}},
    {"TopDownRle4", {.bits = 4, .coding = Coding::Rle4, .topDown = true}},
};

class BmpCutTest : public testing::TestWithParam<BmpCutCase> {};

// Cut at every length: the stored rows that end within the cut show as Qt's reader shows them
// in the whole file, the others mid grey; with no whole row, the placard.
TEST_P(BmpCutTest, EveryCutShowsTheWholeRowsAndGreyForTheRest) {
    const BmpVariant& v = GetParam().variant;
    const bool alpha = v.masks[3] != 0;
    const int colours = v.bits <= 8 ? 1 << v.bits : 0;
    const QImage source = picturetest::tablePicture(Content::Noise, 13, 7, colours, alpha);
    const testsupport::EncodedBmp whole = testsupport::encodeBmpVariant(source, v);
    const QImage reference = picturetest::bmpReference(whole.bytes, v, source);
    ASSERT_FALSE(reference.isNull());
    TempFolder folder;
    for (std::size_t length = 0; length <= whole.bytes.size(); ++length) {
        const std::optional<QImage> picture =
            shown(folder.write("cut.bmp", whole.bytes.substr(0, length)));
        const auto rowsWhole =
            static_cast<int>(std::count_if(whole.rowEnds.begin(), whole.rowEnds.end(),
                                           [length](std::size_t end) { return end <= length; }));
        if (rowsWhole == 0) {
            EXPECT_FALSE(picture) << "cut at " << length << ": nothing is whole";
            continue;
        }
        ASSERT_TRUE(picture) << "cut at " << length << ": " << rowsWhole << " rows are whole";
        ASSERT_EQ(picture->size(), reference.size());
        for (int k = 0; k < reference.height(); ++k) {
            const int y = v.topDown ? k : reference.height() - 1 - k;
            EXPECT_TRUE(k < rowsWhole ? rowIs(*picture, y, reference, y) : rowIsGrey(*picture, y))
                << "cut at " << length << ", stored row " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BmpCutTest, testing::ValuesIn(BmpCutCases),
                         [](const auto& row) { return std::string(row.param.label); });

struct GifCutCase {
    const char* label;
    testsupport::GifOptions options;
};

void PrintTo(const GifCutCase& c, std::ostream* out) {
    *out << c.label;
}

const GifCutCase GifCutCases[] = {
    {"Plain", {}},
    {"Interlaced", {.interlaced = true}},
    {"Transparent", {.transparentIndex = 0}},
    {"OnALargerScreen", {.screen = QSize(30, 40), .frameOffset = QPoint(3, 5)}},
};

class GifCutTest : public testing::TestWithParam<GifCutCase> {};

// Cut at every length: the frame's rows that show are the first ones the file stores, each as
// giflib decodes the whole file, more of them the longer the cut; the others show mid grey
// where the frame lies. With no whole row, the placard; the whole file shows every row.
TEST_P(GifCutTest, EveryCutShowsTheFirstStoredRowsAndGreyForTheRest) {
    const GifCutCase& c = GetParam();
    // Noise of more than 256 colours, so that each row takes many bytes.
    const QImage source = picturetest::tablePicture(Content::Noise, 21, 19);
    const std::string whole = testsupport::encodeGif({source}, c.options);
    const QImage reference = picturetest::giflibDecode(whole);
    ASSERT_FALSE(reference.isNull());
    const QPoint offset = c.options.frameOffset;
    const std::vector<int> order =
        testsupport::gifStoredRowOrder(source.height(), c.options.interlaced);
    TempFolder folder;
    int before = 0;
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        const std::optional<QImage> picture =
            shown(folder.write("cut.gif", whole.substr(0, length)));
        if (!picture) {
            EXPECT_EQ(before, 0) << "cut at " << length << ": a longer cut showed less";
            continue;
        }
        ASSERT_EQ(picture->size(), reference.size());
        // The frame's rows that show: a run of the stored order from its start.
        int rows = 0;
        while (rows < static_cast<int>(order.size()) &&
               rowIs(*picture, offset.y() + order[static_cast<std::size_t>(rows)], reference,
                     offset.y() + order[static_cast<std::size_t>(rows)])) {
            ++rows;
        }
        EXPECT_GT(rows, 0) << "cut at " << length << ": shown, but no row is whole";
        EXPECT_GE(rows, before) << "cut at " << length << ": a longer cut shows fewer rows";
        for (std::size_t k = static_cast<std::size_t>(rows); k < order.size(); ++k) {
            EXPECT_TRUE(
                rowIsGrey(*picture, offset.y() + order[k], offset.x(), offset.x() + source.width()))
                << "cut at " << length << ", row " << order[k] << " is neither whole nor grey";
        }
        // Around the frame, the screen shows as in the whole file.
        for (int y = 0; y < reference.height(); ++y) {
            const bool inFrame = y >= offset.y() && y < offset.y() + source.height();
            if (!inFrame) {
                EXPECT_TRUE(rowIs(*picture, y, reference, y)) << "cut at " << length;
            }
        }
        before = rows;
    }
    EXPECT_EQ(before, source.height()) << "the whole file does not show every row";
    // Without its trailer, or without the mark that ends its data too, the frame is whole.
    for (const std::size_t missing : {1, 2}) {
        const std::optional<QImage> picture =
            shown(folder.write("end.gif", whole.substr(0, whole.size() - missing)));
        ASSERT_TRUE(picture);
        EXPECT_TRUE(*picture == reference) << missing << " bytes missing at the end";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GifCutTest, testing::ValuesIn(GifCutCases),
                         [](const auto& row) { return std::string(row.param.label); });

// A frame reaching past the bottom and right of its screen, cut at every length: the rows that
// show are the first ones the file stores of those on the screen, each as giflib decodes the
// whole file, and the others mid grey where the frame lies; with no row whole, the placard. A
// frame stored top to bottom is whole once its last row that shows is: the cuts after it show
// all of the screen's picture.
TEST(GifCutTest, AFramePastItsScreenShowsTheRowsOnTheScreen) {
    const QImage source = picturetest::tablePicture(Content::Noise, 21, 19);
    const QPoint offset(3, 2);
    const QSize screen(15, 10);
    for (const bool interlaced : {false, true}) {
        const std::string whole = testsupport::encodeGif(
            {source}, {.interlaced = interlaced, .screen = screen, .frameOffset = offset});
        const QImage reference = picturetest::giflibDecode(whole);
        ASSERT_EQ(reference.size(), screen);
        std::vector<int> shownOrder;
        for (const int y : testsupport::gifStoredRowOrder(source.height(), interlaced)) {
            if (offset.y() + y < screen.height()) {
                shownOrder.push_back(offset.y() + y);
            }
        }
        TempFolder folder;
        int before = 0;
        std::size_t firstWhole = whole.size();
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            const std::optional<QImage> picture =
                shown(folder.write("cut.gif", whole.substr(0, length)));
            if (!picture) {
                EXPECT_EQ(before, 0) << "cut at " << length << ": a longer cut showed less";
                continue;
            }
            ASSERT_EQ(picture->size(), screen);
            int rows = 0;
            while (rows < static_cast<int>(shownOrder.size()) &&
                   rowIs(*picture, shownOrder[static_cast<std::size_t>(rows)], reference,
                         shownOrder[static_cast<std::size_t>(rows)])) {
                ++rows;
            }
            EXPECT_GE(rows, before) << "cut at " << length;
            for (std::size_t k = static_cast<std::size_t>(rows); k < shownOrder.size(); ++k) {
                EXPECT_TRUE(rowIsGrey(*picture, shownOrder[k], offset.x(), screen.width()))
                    << "cut at " << length << ", row " << shownOrder[k];
            }
            if (rows == static_cast<int>(shownOrder.size()) && firstWhole == whole.size()) {
                firstWhole = length;
            }
            before = rows;
        }
        EXPECT_EQ(before, static_cast<int>(shownOrder.size()));
        if (!interlaced) {
            EXPECT_LT(firstWhole + 40, whole.size())
                << "the rows below the screen were needed to show the screen";
        }
    }
}

} // namespace
