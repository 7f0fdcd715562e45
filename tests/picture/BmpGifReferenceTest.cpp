// Every whole BMP and GIF file shows exactly what the reference decoder makes of it: a BMP what
// Qt's reader gives (which showed them until now; channels of other than eight bits widened
// soundly where this Qt's reader does not), a GIF its first frame as giflib decodes the whole
// file; at its own size, and reduced or enlarged exactly as QImage::scaled smoothly scales
// that picture. One table: every layout of each format, against sizes and contents.
#include "tests/picture/BmpGifReference.h"
#include "tests/picture/BmpGifPictures.h"
#include "tests/support/pictures/Loading.h"

#include "host/colour/ColourProfile.h"
#include "host/picture/DisplayColours.h"

#include "tests/support/colour/TestProfiles.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/BmpGifClaims.h"
#include "tests/support/pictures/BmpVariants.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using picturetest::Content;
using testsupport::BmpVariant;
using testsupport::TempFolder;
using Header = BmpVariant::Header;
using Coding = BmpVariant::Coding;

// The first pixel where `shown` differs from `expected`, or "" where they are the same.
std::string firstDifference(const QImage& shown, const QImage& expected) {
    if (shown.size() != expected.size()) {
        return "size " + std::to_string(shown.width()) + "x" + std::to_string(shown.height()) +
               ", expected " + std::to_string(expected.width()) + "x" +
               std::to_string(expected.height());
    }
    if (shown.format() != expected.format()) {
        return "format " + std::to_string(shown.format()) + ", expected " +
               std::to_string(expected.format());
    }
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != expected.pixel(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "at %d,%d: %08x, expected %08x", x, y,
                              shown.pixel(x, y), expected.pixel(x, y));
                return text;
            }
        }
    }
    return {};
}

// `path` shown at its own size, reduced and enlarged, against `reference` scaled the same way.
void expectShownAsReference(const std::string& path, const QImage& reference,
                            const std::string& what) {
    ASSERT_FALSE(reference.isNull()) << what << ": the reference decoder failed";
    const QSize natural = reference.size();
    std::vector<QSize> sizes = {natural, natural * 2 + QSize(1, 3)};
    if (natural.width() > 2 && natural.height() > 2) {
        sizes.emplace_back(natural.width() / 2 + 1, natural.height() / 3 + 1);
    }
    for (const QSize drawn : sizes) {
        const host::Picture picture = picturetest::loadAt(path, drawn);
        EXPECT_EQ(picture.naturalSize, natural) << what;
        const QImage expected = drawn == natural ? reference
                                                 : reference.scaled(drawn, Qt::IgnoreAspectRatio,
                                                                    Qt::SmoothTransformation);
        EXPECT_EQ(firstDifference(picture.image, expected), "")
            << what << ", drawn at " << drawn.width() << "x" << drawn.height();
    }
}

struct Size {
    int width, height;
};
// A single pixel, odd sizes, and a few thousand pixels.
constexpr Size Sizes[] = {{1, 1}, {37, 23}, {97, 61}};
constexpr Content Contents[] = {Content::OneColour, Content::Gradient, Content::Noise};

std::string describe(Size size, Content content) {
    static const char* const names[] = {"one colour", "gradient", "noise"};
    return std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
           names[static_cast<int>(content)];
}

struct BmpCase {
    const char* label;
    BmpVariant variant;
};

void PrintTo(const BmpCase& c, std::ostream* out) {
    *out << c.label;
}

BmpVariant bits(int depth) {
    return {.bits = depth};
}

BmpVariant topDown(BmpVariant v) {
    v.topDown = true;
    return v;
}

constexpr std::array<std::uint32_t, 4> Rgb565 = {0xF800, 0x07E0, 0x001F, 0};
constexpr std::array<std::uint32_t, 4> Argb4444 = {0x0F00, 0x00F0, 0x000F, 0xF000};
constexpr std::array<std::uint32_t, 4> BgrLow = {0x000000FF, 0x0000FF00, 0x00FF0000, 0};
constexpr std::array<std::uint32_t, 4> TenBits = {0x3FF00000, 0x000FFC00, 0x000003FF, 0};
constexpr std::array<std::uint32_t, 4> Argb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

const BmpCase BmpCases[] = {
    {"Bits1", bits(1)},
    {"Bits4", bits(4)},
    {"Bits8", bits(8)},
    {"Bits8ShortPalette", {.bits = 8, .coloursUsed = 16}},
    {"Bits16", bits(16)},
    {"Bits24", bits(24)},
    {"Bits32", bits(32)},
    {"Bitfields565", {.bits = 16, .coding = Coding::Bitfields, .masks = Rgb565}},
    {"Bitfields32BlueHigh", {.bits = 32, .coding = Coding::Bitfields, .masks = BgrLow}},
    {"Bitfields32TenBits", {.bits = 32, .coding = Coding::Bitfields, .masks = TenBits}},
    {"Rle8", {.bits = 8, .coding = Coding::Rle8}},
    {"Rle4", {.bits = 4, .coding = Coding::Rle4}},
    {"TopDown1", topDown(bits(1))},
    {"TopDown8", topDown(bits(8))},
    {"TopDown24", topDown(bits(24))},
    {"TopDown32", topDown(bits(32))},
    {"TopDownRle8", topDown({.bits = 8, .coding = Coding::Rle8})},
    {"Os2Bits1", {.header = Header::Os2, .bits = 1}},
    {"Os2Bits4", {.header = Header::Os2, .bits = 4}},
    {"Os2Bits8", {.header = Header::Os2, .bits = 8}},
    {"Os2Bits24", {.header = Header::Os2, .bits = 24}},
    {"Os2TopDown24", topDown({.header = Header::Os2, .bits = 24})},
    {"Os2v2Bits8", {.header = Header::Os2v2, .bits = 8}},
    {"Os2v2Bits24", {.header = Header::Os2v2, .bits = 24}},
    {"V4Bits24", {.header = Header::V4, .bits = 24}},
    {"V4Bits8", {.header = Header::V4, .bits = 8}},
    {"V4Rle4", {.header = Header::V4, .bits = 4, .coding = Coding::Rle4}},
    {"V4Bitfields565",
     {.header = Header::V4, .bits = 16, .coding = Coding::Bitfields, .masks = Rgb565}},
    {"V4BitfieldsWithAlpha",
     {.header = Header::V4, .bits = 32, .coding = Coding::Bitfields, .masks = Argb}},
    {"V4Bitfields4444WithAlpha",
     {.header = Header::V4, .bits = 16, .coding = Coding::Bitfields, .masks = Argb4444}},
    // An uncompressed 32-bit picture whose version 4 header gives it an alpha mask.
    {"V4Bits32WithAlpha", {.header = Header::V4, .bits = 32, .masks = Argb}},
    {"V5Bits24", {.header = Header::V5, .bits = 24}},
    {"V5Bits32WithAlpha",
     {.header = Header::V5, .bits = 32, .coding = Coding::Bitfields, .masks = Argb}},
    {"V5TopDownRle8", topDown({.header = Header::V5, .bits = 8, .coding = Coding::Rle8})},
};

bool hasAlpha(const BmpVariant& v) {
    return v.masks[3] != 0 && (v.coding == Coding::Bitfields || v.bits == 32);
}

int paletteColours(const BmpVariant& v) {
    if (v.bits > 8) {
        return 0;
    }
    return v.coloursUsed != 0 ? v.coloursUsed : 1 << v.bits;
}

class BmpReferenceTest : public testing::TestWithParam<BmpCase> {};

TEST_P(BmpReferenceTest, ShowsWhatQtsReaderShows) {
    const BmpVariant& variant = GetParam().variant;
    TempFolder folder;
    for (const Size size : Sizes) {
        for (const Content content : Contents) {
            const QImage source = picturetest::tablePicture(
                content, size.width, size.height, paletteColours(variant), hasAlpha(variant));
            const std::string bytes = testsupport::encodeBmpVariant(source, variant).bytes;
            const std::string path = folder.write("picture.bmp", bytes);
            expectShownAsReference(path, picturetest::bmpReference(bytes, variant, source),
                                   describe(size, content));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BmpReferenceTest, testing::ValuesIn(BmpCases),
                         [](const auto& row) { return std::string(row.param.label); });

// Palette indexes beyond the palette the header states show as Qt showed them: black, and white
// for index 1 of a one-colour 1-bit picture.
TEST(BmpReferenceTest, IndexesBeyondThePaletteShowAsQtShowedThem) {
    TempFolder folder;
    for (const int depth : {1, 4, 8}) {
        const QImage source = picturetest::tablePicture(Content::Noise, 37, 23, 1 << depth);
        std::string bytes = testsupport::encodeBmpVariant(source, bits(depth)).bytes;
        // The palette stays in the file; the header claims only its first entry.
        bytes[46] = 1;
        const std::string path = folder.write("short.bmp", bytes);
        expectShownAsReference(path, picturetest::qtReaderDecode(bytes, "bmp"),
                               std::to_string(depth) + " bits");
    }
}

// A version 5 header's embedded profile converts the colours as before: Qt's pixels, in the
// display's colours.
TEST(BmpReferenceTest, AnEmbeddedProfileConvertsTheColoursAsBefore) {
    const colourtest::Icc icc = colourtest::swappedRedGreenProfile();
    BmpVariant variant{.header = Header::V5, .bits = 24};
    variant.icc.assign(icc.begin(), icc.end());
    const QImage source = picturetest::tablePicture(Content::Gradient, 37, 23);
    const std::string bytes = testsupport::encodeBmpVariant(source, variant).bytes;
    TempFolder folder;
    const std::string path = folder.write("tagged.bmp", bytes);
    const std::optional<host::ColourProfile> profile = host::ColourProfile::fromIcc(icc);
    ASSERT_TRUE(profile);
    const QImage expected = host::inDisplayColours(picturetest::qtReaderDecode(bytes, "bmp"),
                                                   *profile, host::ColourProfile::srgb());
    EXPECT_EQ(firstDifference(picturetest::loadNatural(path).image, expected), "");
    EXPECT_NE(firstDifference(expected, picturetest::qtReaderDecode(bytes, "bmp")), "")
        << "the profile changes nothing";
}

// Run-length data of every kind in rows wide enough that, reduced, rows of a few runs go to the
// reduction as runs and rows of many as whole rows: single pixels, runs across the row, odd
// stretches of four bits, jumps past the right edge that end on the last pixel (which the data
// then writes again), jumps down, the end mark. Reduced or enlarged, each shows what its own
// picture shows scaled smoothly; that picture's pixels where the data leaves them are palette
// entry 0 (Qt 6.4's reader leaves them as the memory held them), and the last ones written.
TEST(BmpReferenceTest, RunLengthRowsOfEveryKindShowTheSameReducedAsWhole) {
    const std::vector<unsigned> palette = {0x102030, 0xF0E0D0, 0x30C040, 0x2040E0,
                                           0xE0C020, 0x20D0D0, 0xA040B0, 0x808080};
    const auto many = [](int count, int first) {
        std::string stretch = {'\0', static_cast<char>(count)};
        for (int k = 0; k < count; ++k) {
            stretch += static_cast<char>((first + k * 3) % 8);
        }
        return count % 2 != 0 ? stretch + '\0' : stretch;
    };
    const std::string endOfLine("\0\0", 2);
    const std::string rle8 =
        std::string("\1\3", 2) + endOfLine +           // one pixel
        std::string("\xC8\2", 2) + endOfLine +         // a run across the row
        many(3, 1) + endOfLine +                       // an odd stretch
        std::string("\0\2\xFA\0\1\5", 6) + endOfLine + // past the edge, then its pixel
        many(60, 2) + endOfLine +                      // many pixels: the next row whole
        std::string("\x05\4", 2) + many(7, 3) + std::string("\0\2\xFF\0\1\6", 6) +
        endOfLine +                                          // the same, in a row held whole
        many(90, 4) + std::string("\x40\1", 2) + endOfLine + // whole again
        std::string("\x03\7\0\2\x10\2", 6) +                 // a jump two rows down
        std::string("\x0A\2", 2) + endOfLine + std::string("\0\1", 2);
    // Four bits: two indexes a byte, alternating in runs, odd stretches padded.
    const auto many4 = [](int count, int first) {
        std::string stretch = {'\0', static_cast<char>(count)};
        const int bytes = (count + 1) / 2;
        for (int k = 0; k < bytes; ++k) {
            stretch += static_cast<char>(((first + k) % 8) << 4 | (first + 2 * k + 1) % 8);
        }
        return bytes % 2 != 0 ? stretch + '\0' : stretch;
    };
    const std::string rle4 = std::string("\1\x30", 2) + endOfLine + std::string("\xC8\x12", 2) +
                             endOfLine + many4(3, 1) + endOfLine +
                             std::string("\0\2\xFA\0\1\x55", 6) + endOfLine + many4(61, 2) +
                             endOfLine + many4(5, 3) + std::string("\0\2\xFF\0\1\x66", 6) +
                             endOfLine + std::string("\x07\x27\0\2\x10\2", 6) +
                             std::string("\x0A\x23", 2) + endOfLine + std::string("\0\1", 2);
    TempFolder folder;
    for (const bool fourBits : {false, true}) {
        const std::string what = fourBits ? "RLE4" : "RLE8";
        const std::string path =
            folder.write("rle.bmp", testsupport::rleBmp(QSize(200, 12), fourBits, palette,
                                                        fourBits ? rle4 : rle8));
        const QImage whole = picturetest::loadNatural(path).image;
        expectShownAsReference(path, whole, what);
        // Rows from the bottom: one pixel, then entry 0; the odd stretch's fourth pixel is entry
        // 0, not its byte's padding; the jump past the edge ends on the last pixel, written
        // again; the rows the jump down leaves, and those after the end mark, are entry 0.
        const auto at = [&whole](int x, int storedRow) {
            return whole.pixel(x, whole.height() - 1 - storedRow) & 0xFFFFFF;
        };
        EXPECT_EQ(at(0, 0), palette[3]) << what;
        EXPECT_EQ(at(1, 0), palette[0]) << what;
        EXPECT_EQ(at(3, 2), palette[0]) << what;
        EXPECT_EQ(at(199, 3), palette[5]) << what;
        EXPECT_EQ(at(198, 3), palette[0]) << what;
        EXPECT_EQ(at(199, 5), palette[6]) << what;
        for (const int row : {fourBits ? 7 : 8, 10, 11}) {
            EXPECT_EQ(at(100, row), palette[0]) << what << ", row " << row;
        }
    }
}

struct GifCase {
    const char* label;
    testsupport::GifOptions options;
    // More frames after the first, which must not show.
    bool animated = false;
};

void PrintTo(const GifCase& c, std::ostream* out) {
    *out << c.label;
}

const GifCase GifCases[] = {
    {"Plain", {}},
    {"Interlaced", {.interlaced = true}},
    {"Transparent", {.transparentIndex = 0}},
    {"InterlacedTransparent", {.interlaced = true, .transparentIndex = 2}},
    {"Animated", {}, true},
    // The frame smaller than its screen: around it the background colour, or transparency.
    {"OnALargerScreen",
     {.screen = QSize(120, 80), .frameOffset = QPoint(5, 3), .backgroundIndex = 1}},
    {"OnALargerScreenTransparent",
     {.screen = QSize(120, 80), .frameOffset = QPoint(9, 0), .transparentIndex = 1}},
    // The frame reaching past the screen's edges is cut there.
    {"PastTheScreen", {.screen = QSize(30, 20), .frameOffset = QPoint(4, 2)}},
};

class GifReferenceTest : public testing::TestWithParam<GifCase> {};

TEST_P(GifReferenceTest, ShowsWhatGiflibDecodesOfTheFirstFrame) {
    const GifCase& c = GetParam();
    TempFolder folder;
    for (const Size size : Sizes) {
        for (const Content content : Contents) {
            const QImage first = picturetest::tablePicture(content, size.width, size.height);
            std::vector<QImage> frames = {first};
            if (c.animated) {
                frames.push_back(first.mirrored(true, true));
                frames.push_back(testsupport::solidImage(size.width, size.height, Qt::blue));
            }
            const std::string bytes = testsupport::encodeGif(frames, c.options);
            const std::string path = folder.write("picture.gif", bytes);
            const QImage reference = picturetest::giflibDecode(bytes);
            expectShownAsReference(path, reference, describe(size, content));
            // Qt's reader, which showed them until now, agrees.
            EXPECT_EQ(firstDifference(picturetest::qtReaderDecode(bytes, "gif"), reference), "")
                << describe(size, content);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GifReferenceTest, testing::ValuesIn(GifCases),
                         [](const auto& row) { return std::string(row.param.label); });

// Frames against their screens: inside, reaching past the right or bottom edge or both, larger
// than the screen, wholly right of it or below it, interlaced or not, with transparency or not.
// Each shows what giflib's whole decode puts on the screen.
TEST(GifReferenceTest, FramesAnywhereOnTheirScreenShowWhatGiflibPutsThere) {
    const QImage frame = picturetest::tablePicture(Content::Noise, 23, 17);
    const struct {
        QSize screen;
        QPoint offset;
    } geometries[] = {
        {{40, 30}, {3, 2}},  {{40, 30}, {30, 5}}, {{40, 30}, {4, 20}},  {{40, 30}, {25, 25}},
        {{10, 8}, {0, 0}},   {{10, 30}, {2, 3}},  {{40, 8}, {5, 1}},    {{40, 30}, {40, 0}},
        {{40, 30}, {55, 9}}, {{40, 30}, {0, 30}}, {{40, 30}, {7, 200}}, {{23, 17}, {0, 0}},
    };
    TempFolder folder;
    for (const auto& g : geometries) {
        for (const bool interlaced : {false, true}) {
            for (const int transparent : {-1, 5}) {
                testsupport::GifOptions options{.interlaced = interlaced,
                                                .screen = g.screen,
                                                .frameOffset = g.offset,
                                                .backgroundIndex = 3};
                if (transparent >= 0) {
                    options.transparentIndex = transparent;
                }
                const std::string bytes = testsupport::encodeGif({frame}, options);
                expectShownAsReference(
                    folder.write("frame.gif", bytes), picturetest::giflibDecode(bytes),
                    "frame at " + std::to_string(g.offset.x()) + "," +
                        std::to_string(g.offset.y()) + " on " + std::to_string(g.screen.width()) +
                        "x" + std::to_string(g.screen.height()) +
                        (interlaced ? ", interlaced" : "") +
                        (transparent >= 0 ? ", transparent" : ""));
            }
        }
    }
}

// Qt's reader put the rows of an interlaced frame of three or four rows in the wrong places (it
// skipped the second pass wrongly and wrote one row twice); they show as giflib decodes them.
TEST(GifReferenceTest, InterlacedFramesOfThreeOrFourRowsShowTheirRowsInPlace) {
    TempFolder folder;
    for (const int height : {3, 4}) {
        const QImage source = picturetest::tablePicture(Content::Noise, 9, height);
        const std::string bytes = testsupport::encodeGif({source}, {.interlaced = true});
        const QImage reference = picturetest::giflibDecode(bytes);
        EXPECT_EQ(firstDifference(reference, source.convertToFormat(QImage::Format_RGB32)), "");
        expectShownAsReference(folder.write("short.gif", bytes), reference,
                               std::to_string(height) + " rows");
        EXPECT_NE(firstDifference(picturetest::qtReaderDecode(bytes, "gif"), reference), "")
            << "Qt's reader places these rows right after all";
    }
}

} // namespace
