// The row reducer, fed a picture's rows in bands, gives the picture that smoothly scaling the
// whole of it with QImage gives, whatever the bands, the row order and the fourth bytes.
#include "host/picture/RowReducer.h"

#include "host/picture/PictureLimits.h"
#include "host/picture/PictureLoader.h"

#include "tests/support/pictures/ImageCompare.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using host::RowReducer;
using RowOrder = RowReducer::RowOrder;

// Well below the bound that a reduced-scale JPEG decode must keep to a full decode (1.5).
constexpr double MaxMeanDifference = 0.5;
// Bounds the worst single pixel and channel, so that one wrong row or column cannot hide in a low
// mean. The strip and alpha checks further down use it too.
constexpr int MaxChannelDifference = 2;

// Black where x + y is even, so neighbours always differ by the full range. Any slip in the
// weights shows at once: at exactly half size each output pixel should average two black and two
// white pixels.
QImage checkerboardImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return image;
}

// White, crossed by one-pixel lines: dark red columns every 7 pixels, dark blue rows every 5.
QImage thinLinesImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The column test comes first, so a crossing such as (3, 2) is dark red, not blue.
            row[x] = x % 7 == 3   ? qRgb(140, 0, 0)
                     : y % 5 == 2 ? qRgb(0, 0, 120)
                                  : qRgb(255, 255, 255);
        }
    }
    return image;
}

// Feeds `source` to a reducer `bandRows` rows at a time (all at once when 0), in `order`, with
// the rows `padding` bytes further apart than their pixels need.
QImage reduced(const QImage& source, QSize target, int bandRows = 0,
               RowOrder order = RowOrder::TopFirst, int padding = 0) {
    // As a BMP file lays them out for BottomFirst: the bottom row first in memory.
    const QImage arriving = order == RowOrder::TopFirst ? source : source.mirrored(false, true);
    // Padding that is not a multiple of four moves rows off pixel alignment: 701 pixels with 13
    // bytes of padding give a stride of 2817, so the second row starts one byte past a four-byte
    // boundary.
    const qsizetype stride = arriving.width() * 4 + padding;
    std::vector<uchar> rows(static_cast<std::size_t>(stride) * arriving.height());
    for (int y = 0; y < arriving.height(); ++y) {
        // Copied row by row, since the buffer's stride may differ from the image's own; the
        // padding bytes stay zero from the vector's construction.
        std::memcpy(rows.data() + y * stride, arriving.constScanLine(y),
                    static_cast<std::size_t>(arriving.width()) * 4);
    }
    RowReducer reducer(source.size(), target, order);
    // With bandRows 0 the band is the whole height, so the loop below runs once. Otherwise the
    // last band is cut to what is left: 467 rows in bands of 16 end with one of 3.
    const int band = bandRows > 0 ? bandRows : source.height();
    for (int y = 0; y < source.height(); y += band) {
        // The reducer must report itself unfinished before every band and finished only after the
        // last. These are EXPECT checks because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_FALSE(reducer.isComplete());
        reducer.addRows(rows.data() + y * stride, stride, std::min(band, source.height() - y));
    }
    EXPECT_TRUE(reducer.isComplete());
    return reducer.takeImage();
}

// The reference for the comparisons. The aspect ratio is ignored so that the result has exactly
// the target size, as the reducer's has.
QImage qtScaled(const QImage& source, QSize target) {
    return source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A way to make test content of any size. The name becomes part of a gtest case name, so it may
// hold only letters, digits and underscores.
struct ContentKind {
    const char* name;
    std::function<QImage(int width, int height)> make;
};

// The lambdas fix the trailing arguments of the picture makers, which lets all entries share one
// signature of width and height.
const ContentKind Contents[] = {
    {"Photo", [](int w, int h) { return testsupport::photoLikeImage(w, h); }},
    {"Gradient", [](int w, int h) { return testsupport::gradientImage(w, h); }},
    {"Noise", [](int w, int h) { return testsupport::photoLikeImage(w, h, 127, 7); }},
    {"Checkerboard", checkerboardImage},
    {"ThinLines", thinLinesImage},
};

// A reduction to test. The target may not exceed the source on either axis, or the reducer's
// constructor throws; equal lengths are allowed.
struct SizeCase {
    const char* name;
    QSize source, target;
};

// Shared by several tests below: the comparison with Qt, premultiplied pixels, rows in any order
// and rows given as runs. An entry added here runs in all of them, so its cost counts several
// times.
const SizeCase Sizes[] = {
    // A large picture decoded at 1/8, shown on a full-HD screen (as 5000x3750 to 1417x1063).
    {"PanoramaAtOneEighth", {1000, 750}, {283, 212}},
    {"ThreeEighthsToFullHd", {1125, 750}, {797, 531}},
    {"ExactlyHalf", {640, 480}, {320, 240}},
    {"JustBelowOne", {1000, 700}, {999, 699}},
    {"WidthKept", {800, 600}, {800, 301}},
    {"HeightKept", {800, 600}, {401, 600}},
    {"SameSize", {64, 48}, {64, 48}},
    {"OddSizes", {333, 177}, {101, 59}},
    {"TallAndNarrow", {17, 1000}, {16, 3}},
    {"HugeRatioAcross", {65535, 4}, {1063, 1}},
    {"HugeRatioDown", {3, 65535}, {1, 1063}},
    {"OnePixel", {97, 61}, {1, 1}},
    {"OnePixelFromOne", {1, 1}, {1, 1}},
    // Beyond 1 << 14 source pixels per output pixel Qt's weights reach only part of the span.
    {"PastQtsWeightResolution", {40000, 2}, {1, 1}},
};

// Runs every size with every content, 14 by 5, so a failure names both the geometry and the kind
// of picture.
class MatchesQtTest : public testing::TestWithParam<std::tuple<SizeCase, ContentKind>> {};

TEST_P(MatchesQtTest, LooksLikeQtsSmoothScaling) {
    const auto& [size, content] = GetParam();
    const QImage source = content.make(size.source.width(), size.source.height());
    // Bands of four rows make output rows straddle calls: at 1000x750 to 283x212 one output row
    // covers about 3.5 source rows. The last band there has only two rows.
    const QImage result = reduced(source, size.target, 4);
    // Stops here on a wrong size, because comparing pixel by pixel means nothing unless both
    // pictures have the same dimensions.
    ASSERT_EQ(result.size(), size.target);
    EXPECT_EQ(result.format(), QImage::Format_RGB32);
    const QImage reference = qtScaled(source, size.target);
    EXPECT_LE(testsupport::meanAbsoluteDifference(result, reference), MaxMeanDifference);
    EXPECT_LE(testsupport::maxChannelDifference(result, reference), MaxChannelDifference);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchesQtTest,
                         testing::Combine(testing::ValuesIn(Sizes), testing::ValuesIn(Contents)),
                         [](const auto& row) {
                             // Gives names such as OddSizes_Checkerboard. gtest requires them to
                             // be unique within the suite, so no two sizes and no two contents may
                             // share a name.
                             return std::string(std::get<0>(row.param).name) + "_" +
                                    std::get<1>(row.param).name;
                         });

// One way of handing over the same rows: bandRows 0 means all in one call, and padding counts the
// extra bytes between the end of one row and the start of the next.
struct FeedCase {
    const char* name;
    int bandRows;
    RowOrder order;
    int padding;
};

class FeedingTest : public testing::TestWithParam<FeedCase> {};

// However the rows come, the result is the same, to the bit: one row, three, sixteen or all at
// once, top or bottom first, packed or with gaps between rows (even gaps that leave the pixels
// out of their four-byte alignment).
TEST_P(FeedingTest, TheBandsDoNotChangeTheResult) {
    const FeedCase& feed = GetParam();
    // Three geometries with different row ratios: 467 to 155 is about three source rows per output
    // row, 200 to 199 barely more than one, and 600 to 200 (601 / 3 in integers) exactly three.
    for (const auto& [source, target] :
         {std::pair{testsupport::photoLikeImage(701, 467, 40), QSize(233, 155)},
          std::pair{checkerboardImage(300, 200), QSize(299, 199)},
          std::pair{thinLinesImage(90, 600), QSize(29, 601 / 3)}}) {
        // The baseline is a single call with packed rows, top first. The comparison after it is
        // exact, with no tolerance, so the sums the reducer carries between calls may not depend
        // on where the bands end.
        const QImage expected = reduced(source, target, 0);
        EXPECT_EQ(reduced(source, target, feed.bandRows, feed.order, feed.padding), expected)
            << source.width() << "x" << source.height();
    }
}

// Bottom first with seven rows a call, the 467-row picture starts with source rows 466 to 460 and
// ends with a band of five, so the bands cut the output rows at other places than they do from the
// top.
INSTANTIATE_TEST_SUITE_P(
    Bands, FeedingTest,
    testing::Values(FeedCase{"OneRow", 1, RowOrder::TopFirst, 0},
                    FeedCase{"ThreeRows", 3, RowOrder::TopFirst, 0},
                    FeedCase{"SixteenRows", 16, RowOrder::TopFirst, 0},
                    FeedCase{"UnalignedRows", 5, RowOrder::TopFirst, 13},
                    FeedCase{"BottomFirstOneRow", 1, RowOrder::BottomFirst, 0},
                    FeedCase{"BottomFirstSevenRows", 7, RowOrder::BottomFirst, 8},
                    FeedCase{"BottomFirstAllRows", 0, RowOrder::BottomFirst, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// Decoders leave the fourth byte as they like (libjpeg writes 0xFF, a BMP reader may write 0):
// it does not reach the colours, and the result is opaque.
TEST(RowReducerTest, TheFourthByteIsIgnoredAndComesOutOpaque) {
    const QImage source = testsupport::photoLikeImage(123, 77);
    // The copy shares its pixels with the source until the first non-const scanLine() call
    // detaches it, so the source keeps its own fourth bytes for the comparison.
    QImage scrambled = source;
    for (int y = 0; y < scrambled.height(); ++y) {
        uchar* row = scrambled.scanLine(y);
        for (int x = 0; x < scrambled.width(); ++x) {
            // Varies the byte along both axes and lets the cast wrap it: x = 10, y = 2 gives 392,
            // stored as 136. A fourth byte leaking into a colour would then change the result
            // unevenly.
            row[x * 4 + 3] = static_cast<uchar>(x * 37 + y * 11);
        }
    }
    const QImage result = reduced(scrambled, QSize(50, 31), 3);
    EXPECT_EQ(result, reduced(source, QSize(50, 31), 3));
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            ASSERT_EQ(qAlpha(result.pixel(x, y)), 255) << x << "," << y;
        }
    }
}

// A picture whose pixels would break the memory bound (65535x1100, 275 MiB) is reduced from a
// single row's buffer. Red varies along the rows and green down the columns, so each reduces
// like Qt scales a one-pixel strip of it.
TEST(RowReducerTest, APictureLargerThanTheMemoryBoundIsReducedRowByRow) {
    const QSize source(65535, 1100), target(1063, 18);
    // Guards the premise: if the limit were raised past this size, the test would no longer show
    // anything, so it fails here instead.
    ASSERT_FALSE(host::fitsPictureLimit(source));
    // The x / 300 term shifts the pattern by one every 300 columns, so it does not simply repeat
    // every 256: x = 300 gives 2101 % 256 = 53 instead of 52.
    const auto redAt = [](int x) { return (x * 7 + x / 300) % 256; };
    const auto greenAt = [](int y) { return (y * 13) % 256; };

    RowReducer reducer(source, target);
    // The same one-row buffer is overwritten for every source row, so the reducer must be done
    // with the pixels when addRows returns; keeping the pointer for later would mix in newer rows.
    QImage row(source.width(), 1, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(row.scanLine(0));
        for (int x = 0; x < source.width(); ++x) {
            pixels[x] = qRgb(redAt(x), greenAt(y), 99);
        }
        reducer.addRows(row.constBits(), row.bytesPerLine(), 1);
    }
    const QImage result = reducer.takeImage();
    ASSERT_EQ(result.size(), target);

    // One-pixel strips that hold the red pattern across and the green pattern down. They stand in
    // for the full picture, which would be too large to build and scale as a reference.
    QImage across(source.width(), 1, QImage::Format_RGB32),
        down(1, source.height(), QImage::Format_RGB32);
    for (int x = 0; x < source.width(); ++x) {
        across.setPixel(x, 0, qRgb(redAt(x), 0, 0));
    }
    for (int y = 0; y < source.height(); ++y) {
        down.setPixel(0, y, qRgb(0, greenAt(y), 0));
    }
    // This works because the scaling is separable: red is the same in every row, so averaging down
    // the columns leaves it unchanged and the pixel at (x, y) must match the red strip at x. Green
    // follows in the same way from y.
    const QImage reds = qtScaled(across, QSize(target.width(), 1));
    const QImage greens = qtScaled(down, QSize(1, target.height()));
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QRgb pixel = result.pixel(x, y);
            ASSERT_LE(std::abs(qRed(pixel) - qRed(reds.pixel(x, 0))), MaxChannelDifference)
                << x << "," << y;
            ASSERT_LE(std::abs(qGreen(pixel) - qGreen(greens.pixel(0, y))), MaxChannelDifference)
                << x << "," << y;
            // Blue is constant and must come out exact. Weights that do not add up to one, or sums
            // that lose a little at each row, would shift it.
            ASSERT_EQ(qBlue(pixel), 99) << x << "," << y;
        }
    }
}

// Qt's smooth scaling garbles an axis that keeps a length above 65535 (its fixed point runs
// out); the reducer's pixels there are still the averages of what they cover.
TEST(RowReducerTest, AKeptAxisLongerThanQtCanAddressIsStillAveraged) {
    for (const auto& [sourceSize, target] : {std::pair{QSize(3, 70000), QSize(1, 70000)},
                                             std::pair{QSize(70000, 2), QSize(70000, 1)}}) {
        const QImage source =
            testsupport::photoLikeImage(sourceSize.width(), sourceSize.height(), 127, 3);
        const QImage result = reduced(source, target, 16);
        ASSERT_EQ(result.size(), target);
        // The targets divide the sources evenly, so each output pixel covers a whole block: 3 by 1
        // pixels in the first case and 1 by 2 in the second.
        const int across = sourceSize.width() / target.width();
        const int down = sourceSize.height() / target.height();
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                int total = 0;
                for (int k = 0; k < across * down; ++k) {
                    // k walks the block row by row: k % across is the column within it and k /
                    // across the row.
                    total += qGreen(source.pixel(x * across + k % across, y * down + k / across));
                }
                // Compares without dividing: both sides are scaled by the number of pixels in the
                // block, which allows the result to be one level off the true average. With greens
                // 10, 11 and 13 the total is 34, and a result of 11 gives 33, a difference of 1
                // where 3 is allowed.
                ASSERT_LE(std::abs(qGreen(result.pixel(x, y)) * across * down - total),
                          across * down)
                    << x << "," << y;
            }
        }
    }
}

// Two sizes that the constructor must turn down before any row is given.
struct RefusedCase {
    const char* name;
    QSize source, target;
};

class RefusedSizeTest : public testing::TestWithParam<RefusedCase> {};

// Enlarging is left to QImage::scaled: the reducer only makes pictures smaller.
TEST_P(RefusedSizeTest, OnlyReducesToAPicture) {
    EXPECT_THROW(RowReducer(GetParam().source, GetParam().target), std::invalid_argument);
}

// Wider and Taller enlarge one axis while halving the other, so each axis has to be checked by
// itself; comparing the pixel counts would let both through.
INSTANTIATE_TEST_SUITE_P(Sizes, RefusedSizeTest,
                         testing::Values(RefusedCase{"Wider", {100, 100}, {101, 50}},
                                         RefusedCase{"Taller", {100, 100}, {50, 101}},
                                         RefusedCase{"Larger", {10, 10}, {20, 20}},
                                         RefusedCase{"EmptyTarget", {100, 100}, {0, 10}},
                                         RefusedCase{"EmptySource", {0, 100}, {0, 10}}),
                         [](const auto& row) { return std::string(row.param.name); });

// The target is no larger than the source on either axis, so this is not the refusal to enlarge:
// it is the size of the result that is too much, and it has its own exception type. No source
// pixels are needed, as the constructor already throws.
TEST(RowReducerTest, ATargetBeyondTheMemoryBoundIsRefused) {
    const QSize target(65535, 1025);
    ASSERT_FALSE(host::fitsPictureLimit(target));
    EXPECT_THROW(RowReducer(QSize(65535, 65535), target), host::PictureLoadError);
}

TEST(RowReducerTest, RowsBeyondTheLastAndAResultTooEarlyAreRefused) {
    const QImage source = testsupport::gradientImage(40, 30);
    RowReducer reducer(source.size(), QSize(20, 15));
    // Leaves one of the 30 rows out, so the result is not ready yet and there is room for exactly
    // one more row.
    reducer.addRows(source.constBits(), source.bytesPerLine(), 29);
    EXPECT_THROW(reducer.takeImage(), std::logic_error);
    // Two rows do not fit where one is left. The call must be refused as a whole: if it took in
    // the first row before throwing, the valid last row added next would be one too many.
    EXPECT_THROW(reducer.addRows(source.constBits(), source.bytesPerLine(), 2), std::logic_error);
    reducer.addRows(source.constScanLine(29), source.bytesPerLine(), 1);
    // The refused calls must leave no trace, so the finished picture still matches Qt's.
    EXPECT_LE(testsupport::maxChannelDifference(reducer.takeImage(), qtScaled(source, {20, 15})),
              MaxChannelDifference);
}

// Premultiplied pixels keep their alpha: each of the four channels is scaled as Qt scales a
// premultiplied ARGB32 picture.
TEST(RowReducerTest, PremultipliedPixelsScaleWithTheirAlpha) {
    for (const SizeCase& size : Sizes) {
        for (const RowOrder order : {RowOrder::TopFirst, RowOrder::BottomFirst}) {
            QImage source =
                testsupport::photoLikeImage(size.source.width(), size.source.height(), 60, 3)
                    .convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < source.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(source.scanLine(y));
                for (int x = 0; x < source.width(); ++x) {
                    // Replaces the fourth byte with an alpha that varies along both axes: x = 10,
                    // y = 5 gives 85, or 0x55. The cast to QRgb comes before the shift, because
                    // shifting a signed int by 24 could reach its sign bit.
                    row[x] = (row[x] & 0x00FFFFFFu) | static_cast<QRgb>((x * 7 + y * 3) % 256)
                                                          << 24;
                }
            }
            // Premultiplying comes after the alpha is set, so that no colour exceeds its pixel's
            // alpha, as the format requires.
            source.convertTo(QImage::Format_ARGB32_Premultiplied);
            // mirrored() flips top to bottom by default, which puts the bottom row first in memory
            // as BottomFirst expects. The reference is still scaled from the unflipped source.
            const QImage arriving = order == RowOrder::TopFirst ? source : source.mirrored();
            RowReducer reducer(source.size(), size.target, order,
                               RowReducer::PixelFormat::Premultiplied);
            reducer.addRows(arriving.constBits(), arriving.bytesPerLine(), arriving.height());
            const QImage result = reducer.takeImage();
            ASSERT_EQ(result.format(), QImage::Format_ARGB32_Premultiplied);
            const QImage reference = qtScaled(source, size.target);
            // The largest alpha difference is gathered first and checked once, so a failure gives
            // one message per size and order instead of one per pixel.
            int largest = 0;
            for (int y = 0; y < result.height(); ++y) {
                for (int x = 0; x < result.width(); ++x) {
                    largest = std::max(largest, std::abs(qAlpha(result.pixel(x, y)) -
                                                         qAlpha(reference.pixel(x, y))));
                }
            }
            EXPECT_LE(largest, MaxChannelDifference) << size.name << ": alpha";
            EXPECT_LE(testsupport::maxChannelDifference(result, reference), MaxChannelDifference)
                << size.name;
        }
    }
}

// A run of equal rows added at once gives exactly what adding them one by one gives, in either
// order, however the runs fall against the output rows.
TEST(RowReducerTest, RepeatedRowsGiveWhatTheRowsOneByOneGive) {
    const QImage rows = testsupport::photoLikeImage(333, 40, 40, 9);
    // The widths all equal that of the 333-pixel rows above. With 1777 rows to 59, an output row
    // covers about 30 source rows, so a run may lie inside one output row or span several; the
    // other two sizes give one source row per output row and a single output row for all.
    for (const SizeCase& size :
         {SizeCase{"Odd", {333, 1777}, {101, 59}}, SizeCase{"HeightKept", {333, 300}, {120, 300}},
          SizeCase{"ToOneRow", {333, 900}, {50, 1}}}) {
        for (const RowOrder order : {RowOrder::TopFirst, RowOrder::BottomFirst}) {
            RowReducer oneByOne(size.source, size.target, order);
            RowReducer inRuns(size.source, size.target, order);
            int added = 0;
            for (int run = 1; added < size.source.height(); ++run) {
                // Run lengths jump about between 1 and 97 (14, 27, 40 and so on; the eighth is 8),
                // and the last is cut so that both reducers get exactly the source's height.
                const int count = std::min(run * 13 % 97 + 1, size.source.height() - added);
                const uchar* row = rows.constScanLine(run % rows.height());
                for (int k = 0; k < count; ++k) {
                    // With a single row there is no next one to step to, so the stride can be 0.
                    oneByOne.addRows(row, 0, 1);
                }
                inRuns.addRepeatedRow(row, count);
                added += count;
            }
            EXPECT_TRUE(inRuns.takeImage() == oneByOne.takeImage()) << size.name;
        }
    }
}

// Rows in any order, each with its place (the passes of an interlaced GIF, a few rows at a time),
// give to the bit what the same rows give top first.
TEST(RowReducerTest, RowsInAnyOrderGiveWhatTheyGiveInOrder) {
    // Each pair is the first row and the step of a pass. Together they reach every row exactly
    // once: of each eight rows the passes take 0, then 4, then 2 and 6, then the odd ones.
    constexpr std::pair<int, int> Passes[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const SizeCase& size : Sizes) {
        for (const auto format :
             {RowReducer::PixelFormat::Opaque, RowReducer::PixelFormat::Premultiplied}) {
            const QImage source =
                testsupport::photoLikeImage(size.source.width(), size.source.height(), 60, 5)
                    .convertToFormat(format == RowReducer::PixelFormat::Opaque
                                         ? QImage::Format_RGB32
                                         : QImage::Format_ARGB32_Premultiplied);
            RowReducer inOrder(source.size(), size.target, RowOrder::TopFirst, format);
            inOrder.addRows(source.constBits(), source.bytesPerLine(), source.height());
            RowReducer anyOrder(source.size(), size.target, RowOrder::AnyOrder, format);
            for (const auto& [first, step] : Passes) {
                // The number of rows in the pass: from 177 rows, the pass from 4 by 8 has (177 - 4
                // - 1) / 8 + 1 = 22, the last being row 172. The check on first is needed for low
                // pictures: with one row, integer division would still give 1 for the pass that
                // starts at 4.
                const int rows =
                    first < source.height() ? (source.height() - first - 1) / step + 1 : 0;
                for (int k = 0; k < rows; k += 3) {
                    const int count = std::min(3, rows - k);
                    const int place = first + k * step;
                    // The step appears twice: in rows, to tell the reducer where each row belongs,
                    // and in bytes, to make the pointer skip the rows between. The two must agree.
                    anyOrder.addRowsAt(place, step, source.constScanLine(place),
                                       source.bytesPerLine() * step, count);
                }
            }
            ASSERT_TRUE(anyOrder.isComplete()) << size.name;
            EXPECT_TRUE(anyOrder.takeImage() == inOrder.takeImage()) << size.name;
        }
    }
}

TEST(RowReducerTest, RepeatedRowsInAnyOrderGiveWhatTheyGiveInOrder) {
    const QImage rows = testsupport::photoLikeImage(333, 7, 40, 9);
    const QSize source(333, 901), target(101, 59);
    RowReducer inOrder(source, target);
    RowReducer anyOrder(source, target, RowOrder::AnyOrder);
    // Runs of equal rows, every second row of the source first, then those between.
    for (int y = 0; y < source.height(); ++y) {
        // Even rows use row 0 or 1 of the small picture and odd rows 3 or 4, switching every 200
        // source rows: y = 201 takes row 4 and y = 450 takes row 0.
        inOrder.addRows(rows.constScanLine(y % 2 * 3 + y / 200 % 2), 0, 1);
    }
    for (const int first : {0, 1}) {
        for (int y = first; y < source.height();) {
            // A run ends where the content switches, at the next multiple of 200, or at the end of
            // the source.
            const int runEnd = std::min(source.height(), (y / 200 + 1) * 200);
            // Counts every second row from y up to runEnd, rounded up: from 800 to 901 it is 51
            // rows, 800 to 900, and from 801 it is 50. Adding twice the count keeps y even or odd
            // as it began.
            const int count = (runEnd - y + 1) / 2;
            anyOrder.addRepeatedRowAt(y, 2, count, rows.constScanLine(first * 3 + y / 200 % 2));
            y += 2 * count;
        }
    }
    ASSERT_TRUE(anyOrder.isComplete());
    EXPECT_TRUE(anyOrder.takeImage() == inOrder.takeImage());
}

TEST(RowReducerTest, PlacesAreForRowsInAnyOrderAndInsideTheSource) {
    const QImage source = testsupport::gradientImage(40, 30);
    RowReducer inOrder(source.size(), QSize(20, 15));
    EXPECT_THROW(inOrder.addRowsAt(0, 1, source.constBits(), source.bytesPerLine(), 1),
                 std::logic_error);
    RowReducer anyOrder(source.size(), QSize(20, 15), RowOrder::AnyOrder);
    EXPECT_THROW(anyOrder.addRows(source.constBits(), source.bytesPerLine(), 1), std::logic_error);
    // Two rows from 28 in steps of 2 would be rows 28 and 30, and the last row is 29. The whole
    // span has to be checked, not only the first place.
    EXPECT_THROW(anyOrder.addRowsAt(28, 2, source.constBits(), source.bytesPerLine(), 2),
                 std::logic_error);
    EXPECT_THROW(anyOrder.addRepeatedRowAt(-1, 1, 1, source.constBits()), std::logic_error);
    // A step of 0 would put every row of the call in the same place.
    EXPECT_THROW(anyOrder.addRepeatedRowAt(0, 0, 1, source.constBits()), std::logic_error);
    // Gives the 15 odd rows, 1 to 29. The last row of the source is then present but the even ones
    // are missing, so completeness cannot be judged by the furthest row reached.
    anyOrder.addRowsAt(1, 2, source.constScanLine(1), source.bytesPerLine() * 2, 15);
    EXPECT_THROW(anyOrder.takeImage(), std::logic_error);
}

// A row given as runs over a background gives to the bit what the same row given whole gives:
// runs of one pixel and of many, stretches of pixels, gaps, rows of the background alone, rows
// of runs dropped and given again, mixed with rows given whole; in both orders and formats,
// for every size of the table.
TEST(RowReducerTest, RowsGivenAsRunsGiveWhatTheyGiveWhole) {
    // The fixed seed repeats the same rows on every run, so a failure can be reproduced. The
    // generator is shared by all the cases, so changing the table changes the rows of the sizes
    // after it.
    std::mt19937 random(5);
    for (const SizeCase& size : Sizes) {
        if (static_cast<long long>(size.source.width()) * size.source.height() > 3'000'000) {
            continue;
        }
        for (const RowOrder order : {RowOrder::TopFirst, RowOrder::BottomFirst}) {
            for (const auto format :
                 {RowReducer::PixelFormat::Opaque, RowReducer::PixelFormat::Premultiplied}) {
                const int width = size.source.width();
                const QRgb background = qRgba(40, 90, 160, 200);
                RowReducer whole(size.source, size.target, order, format);
                RowReducer inRuns(size.source, size.target, order, format);
                std::vector<QRgb> row(static_cast<std::size_t>(width));
                // Rows of background alone are counted here instead of being added at once, so
                // that a stretch of them reaches the reducer as one addRowsOf call.
                int backgroundRows = 0;
                for (int y = 0; y < size.source.height(); ++y) {
                    // Remembers how a part of the row is to be handed over: as a stretch of pixels
                    // that each have their own colour, or as one colour repeated count times.
                    struct Piece {
                        int x, count;
                        bool stretch;
                    };
                    std::vector<Piece> pieces;
                    std::fill(row.begin(), row.end(), background);
                    const bool onlyBackground = random() % 4 == 0;
                    // Starting at 0, 1 or 2 leaves some rows with a gap at the left edge. In a
                    // picture one pixel wide a start past the edge gives no piece at all, so a row
                    // may also be finished without any run.
                    for (int x = static_cast<int>(random() % 3); x < width && !onlyBackground;) {
                        // Picks short pieces of 1 to 3 pixels or long ones of up to 200, cut at
                        // the right edge.
                        const int count = std::min(
                            width - x, static_cast<int>(random() % (random() % 2 ? 3 : 200)) + 1);
                        const bool stretch = random() % 2 == 0;
                        const QRgb colour = qRgba(static_cast<int>(random() % 256), 20, 200,
                                                  static_cast<int>(random() % 256));
                        for (int k = 0; k < count; ++k) {
                            row[static_cast<std::size_t>(x + k)] =
                                stretch ? qRgba(static_cast<int>(random() % 256),
                                                static_cast<int>(random() % 256), 7,
                                                static_cast<int>(random() % 256))
                                        : colour;
                        }
                        pieces.push_back({x, count, stretch});
                        // A gap of 0 to 3 background pixels follows; with 0 the next run starts
                        // right where this one ended, which must be accepted.
                        x += count + static_cast<int>(random() % 4);
                    }
                    // Done once the row is complete, so that the gaps and the pieces are all in
                    // the reducer's format; the runs below read their colours from this row.
                    if (format == RowReducer::PixelFormat::Premultiplied) {
                        for (QRgb& pixel : row) {
                            pixel = qPremultiply(pixel);
                        }
                    }
                    // The background has to be handed over in the same format as the pixels:
                    // premultiplied by its alpha of 200, its red of 40 becomes 31.
                    const QRgb shownBackground = format == RowReducer::PixelFormat::Premultiplied
                                                     ? qPremultiply(background)
                                                     : background;
                    whole.addRows(reinterpret_cast<const uchar*>(row.data()), 0, 1);
                    if (onlyBackground) {
                        ++backgroundRows;
                        continue;
                    }
                    // The held-back background rows must go in before this row, since rows are
                    // taken in the order they arrive. The count is often 0, which must add
                    // nothing.
                    inRuns.addRowsOf(shownBackground, std::exchange(backgroundRows, 0));
                    if (random() % 5 == 0) {
                        inRuns.addRows(reinterpret_cast<const uchar*>(row.data()), 0, 1);
                        continue;
                    }
                    // About one row in six starts at attempt 0: its runs are given, dropped and
                    // given again. The others go through once. Anything left behind by the dropped
                    // runs would show in the exact comparison.
                    for (int attempt = random() % 6 == 0 ? 0 : 1; attempt < 2; ++attempt) {
                        for (const Piece& piece : pieces) {
                            const QRgb* at = row.data() + piece.x;
                            if (piece.stretch) {
                                inRuns.addRunPixels(piece.x, reinterpret_cast<const uchar*>(at),
                                                    piece.count);
                            } else {
                                inRuns.addRun(piece.x, *at, piece.count);
                            }
                        }
                        if (attempt == 0) {
                            inRuns.dropRunRow();
                        }
                    }
                    // Fills whatever the runs left open with the background and counts the row as
                    // added.
                    inRuns.finishRunRow(shownBackground);
                }
                // Adds the background rows still held back when the picture ends with them;
                // without this the reducer would be short of rows.
                inRuns.addRowsOf(format == RowReducer::PixelFormat::Premultiplied
                                     ? qPremultiply(background)
                                     : background,
                                 backgroundRows);
                ASSERT_TRUE(inRuns.isComplete()) << size.name;
                EXPECT_TRUE(inRuns.takeImage() == whole.takeImage())
                    << size.name << (order == RowOrder::TopFirst ? " top first" : " bottom first")
                    << (format == RowReducer::PixelFormat::Opaque ? "" : " premultiplied");
            }
        }
    }
}

TEST(RowReducerTest, RunsComeInOrderInsideTheRowOnOneBackground) {
    const QImage source = testsupport::gradientImage(40, 30);
    RowReducer reducer(source.size(), QSize(20, 15));
    // Covers pixels 5 to 7 and leaves the row open, which the refusals below depend on.
    reducer.addRun(5, 0xFF102030, 3);
    EXPECT_THROW(reducer.addRun(6, 0xFF102030, 1), std::logic_error);
    // Starts late enough, but 9 + 32 is 41, one pixel past the row's 40.
    EXPECT_THROW(reducer.addRun(9, 0xFF102030, 32), std::logic_error);
    // While a row of runs is open, whole rows cannot be added in either form; the row must first
    // be finished or dropped.
    EXPECT_THROW(reducer.addRows(source.constBits(), source.bytesPerLine(), 1), std::logic_error);
    EXPECT_THROW(reducer.addRowsOf(0xFF000000, 1), std::logic_error);
    // Still succeeds after the refused calls, so they leave the open row usable.
    reducer.finishRunRow(0xFF000000);
    // Black has been used as the background, so finishing another row on white is refused.
    EXPECT_THROW(reducer.finishRunRow(0xFFFFFFFF), std::logic_error);
    RowReducer anyOrder(source.size(), QSize(20, 15), RowOrder::AnyOrder);
    // A run does not say which row it belongs to, so a reducer that takes rows in any order cannot
    // place it.
    EXPECT_THROW(anyOrder.addRun(0, 0xFF102030, 1), std::logic_error);
}

} // namespace
