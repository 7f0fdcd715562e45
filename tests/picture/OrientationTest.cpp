// A JPEG's EXIF orientation turns the picture upright, and its natural size is the upright one.
#include "tests/support/pictures/Loading.h"

#include "host/picture/jpeg/Exif.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/ImageCompare.h"
#include "tests/support/pictures/JpegBytes.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testsupport::TempFolder;

// Any two of these differ by at least 160 in some channel, so a quarter in the wrong place cannot
// pass the tolerance of 10 used below.
const QColor Red(230, 30, 40), Green(40, 200, 60), Blue(30, 60, 220), Ivory(250, 245, 225);

// Upright, the picture is red at the top left, green at the top right, blue at the bottom left
// and ivory at the bottom right. Each row says how a camera with that orientation stores it.
struct StoredQuarters {
    int orientation;
    std::array<QColor, 4> topLeftTopRightBottomLeftBottomRight;
};

// In row 6, red is stored at the bottom left and green at the top left; a quarter turn clockwise
// brings them to the top left and top right. The table copies the colours during start-up, so it
// must stay below them.
const StoredQuarters Stored[] = {
    {1, {Red, Green, Blue, Ivory}}, {2, {Green, Red, Ivory, Blue}}, {3, {Ivory, Blue, Green, Red}},
    {4, {Blue, Ivory, Red, Green}}, {5, {Red, Blue, Green, Ivory}}, {6, {Green, Ivory, Red, Blue}},
    {7, {Ivory, Green, Blue, Red}}, {8, {Blue, Red, Ivory, Green}},
};

// Orientation row, byte order of the EXIF block, and the share of the natural size drawn.
class ExifOrientationLoadTest
    : public testing::TestWithParam<std::tuple<StoredQuarters, bool, double>> {};

TEST_P(ExifOrientationLoadTest, TurnsTheStoredPictureUpright) {
    const auto& [stored, littleEndian, share] = GetParam();
    const auto& q = stored.topLeftTopRightBottomLeftBottomRight;
    // The sides differ so that a missing swap of width and height shows in the sizes, not only in
    // the colours.
    const QSize storedSize(96, 64);
    const QImage image =
        testsupport::quadrantImage(storedSize.width(), storedSize.height(), q[0], q[1], q[2], q[3]);
    TempFolder folder;
    const std::string path = testsupport::writeJpeg(
        folder, "turned.jpg", image,
        {.exifOrientation = stored.orientation, .exifLittleEndian = littleEndian});

    // Orientations 5 to 8 exchange the axes, so 96x64 becomes 64x96; 1 to 4 only mirror or
    // half-turn the picture and keep its size.
    const QSize upright = stored.orientation >= 5 ? storedSize.transposed() : storedSize;
    // The cast drops the fraction: a share of 1.7 makes 96x64 into 163x108.
    const QSize drawn(static_cast<int>(upright.width() * share),
                      static_cast<int>(upright.height() * share));
    const picturetest::Loaded loaded =
        picturetest::loadWith(path, [drawn](QSize) { return drawn; });

    // The list must hold one size, already upright: the drawn size has to be chosen from the
    // turned picture, not from the stored one.
    EXPECT_EQ(loaded.asked, std::vector<QSize>{upright});
    EXPECT_EQ(loaded.picture.naturalSize, upright);
    ASSERT_EQ(loaded.picture.image.size(), drawn);
    // The probes are the centres of the quarters, (24,16) to (72,48) for 96x64, well away from the
    // borders where JPEG coding and scaling mix colours.
    const int w = drawn.width(), h = drawn.height();
    const std::pair<QPoint, QColor> expected[] = {{{w / 4, h / 4}, Red},
                                                  {{3 * w / 4, h / 4}, Green},
                                                  {{w / 4, 3 * h / 4}, Blue},
                                                  {{3 * w / 4, 3 * h / 4}, Ivory}};
    for (const auto& [at, colour] : expected) {
        EXPECT_LE(testsupport::channelDistance(loaded.picture.image, at, colour), 10)
            << "at " << at.x() << "," << at.y();
    }
}

// Eight orientations, two byte orders and three shares make 48 tests. The shares cover natural
// size, reduction and enlargement.
INSTANTIATE_TEST_SUITE_P(AllOrientations, ExifOrientationLoadTest,
                         testing::Combine(testing::ValuesIn(Stored), testing::Bool(),
                                          testing::Values(1.0, 0.5, 1.7)),
                         [](const auto& row) {
                             // Test names may not contain a decimal point, so the share is written
                             // times ten: orientation 6, little-endian, at 1.7 is
                             // Orientation6IntelShare17.
                             return "Orientation" +
                                    std::to_string(std::get<0>(row.param).orientation) +
                                    (std::get<1>(row.param) ? "Intel" : "Motorola") + "Share" +
                                    std::to_string(static_cast<int>(std::get<2>(row.param) * 10));
                         });

TEST(ExifSegmentTest, OtherApp1SegmentsBeforeTheExifBlockAreSkipped) {
    const QImage image = testsupport::quadrantImage(40, 20, Green, Ivory, Red, Blue);
    std::string jpeg = testsupport::encodeJpeg(image, {.exifOrientation = 6});
    // An XMP packet first, and a long run of other APP1 segments.
    for (int i = 0; i < 300; ++i) {
        // Together these put 300,000 bytes of payload ahead of the EXIF block, more than a single
        // segment can hold, so a search limited to the start of the file would miss it.
        jpeg = testsupport::withSegmentFirst(jpeg, 0xE1, std::string(1000, 'x'));
    }
    // The explicit length keeps the NUL inside the literal, which would otherwise end the string
    // there.
    jpeg = testsupport::withSegmentFirst(jpeg, 0xE1,
                                         std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 34));
    TempFolder folder;
    const host::Picture picture = picturetest::loadNatural(folder.write("xmp.jpg", jpeg));
    EXPECT_EQ(picture.naturalSize, QSize(20, 40));
    // Red is stored at the bottom left, and orientation 6 moves it to the top left, whose centre
    // in the 20x40 result is (5,10).
    EXPECT_LE(testsupport::channelDistance(picture.image, {5, 10}, Red), 10);
}

TEST(ExifSegmentTest, OnlyTheFirstExifBlockCounts) {
    const QImage image = testsupport::solidImage(40, 20, Blue);
    const std::string turned = testsupport::encodeJpeg(image, {.exifOrientation = 8});
    const std::string upright = testsupport::encodeJpeg(image, {.exifOrientation = 1});
    // The EXIF segment of the upright file, put in front of the turned file's own.
    const std::size_t start = upright.find("Exif");
    // The two bytes before the identifier are the segment's big-endian length, which counts
    // itself; the payload is therefore two bytes shorter. The casts keep bytes of 0x80 and above
    // from being sign-extended.
    const std::size_t length = static_cast<unsigned char>(upright[start - 2]) << 8 |
                               static_cast<unsigned char>(upright[start - 1]);
    const std::string jpeg =
        testsupport::withSegmentFirst(turned, 0xE1, upright.substr(start, length - 2));
    TempFolder folder;
    // Orientation 1 from the front block leaves 40x20; obeying the later 8 would give 20x40.
    EXPECT_EQ(picturetest::loadNatural(folder.write("two.jpg", jpeg)).naturalSize, QSize(40, 20));
}

// A TIFF block for the orientation parser, written field by field.
class TiffBlock {
  public:
    // Writes nothing by itself: the byte order mark is added as text, so a case can give a mark
    // that is unknown or leave it out.
    explicit TiffBlock(bool bigEndian) : bigEndian_(bigEndian) {}
    TiffBlock& text(const std::string& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    TiffBlock& u16(unsigned value) {
        // The tag 0x0112 becomes 01 12 in big-endian order and 12 01 in little-endian order.
        const unsigned char high = value >> 8 & 0xFF, low = value & 0xFF;
        bytes_.push_back(bigEndian_ ? high : low);
        bytes_.push_back(bigEndian_ ? low : high);
        return *this;
    }
    TiffBlock& u32(std::uint32_t value) {
        // The halves must swap as well as the bytes in them: 8 is written 00 00 00 08 or 08 00 00
        // 00.
        return bigEndian_ ? u16(value >> 16).u16(value & 0xFFFF)
                          : u16(value & 0xFFFF).u16(value >> 16);
    }
    // One directory entry with a SHORT-sized value in the first half of its value field.
    TiffBlock& entry(unsigned tag, unsigned type, std::uint32_t count, unsigned value) {
        // An entry takes 2 + 2 + 4 + 4 = 12 bytes. A SHORT fills the first two bytes of the value
        // field in either byte order, so the padding comes after it.
        return u16(tag).u16(type).u32(count).u16(value).u16(0);
    }
    const std::vector<unsigned char>& bytes() const { return bytes_; }

  private:
    bool bigEndian_;
    std::vector<unsigned char> bytes_;
};

// The header is 2 + 2 + 4 = 8 bytes long and offsets count from its start, so the default
// directory follows immediately. Another offset needs matching filler, or deliberately points
// nowhere.
TiffBlock header(bool bigEndian, std::uint32_t directory = 8) {
    return TiffBlock(bigEndian).text(bigEndian ? "MM" : "II").u16(42).u32(directory);
}

struct ParseCase {
    const char* label;
    TiffBlock block;
    int orientation;
};

// googletest finds this by argument-dependent lookup and prints the label instead of the object's
// raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.label;
}

class ExifOrientationParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ExifOrientationParseTest, ReadsTheOrientationOrFallsBackToUpright) {
    const std::vector<unsigned char>& bytes = GetParam().block.bytes();
    // A copy of exactly the block's size, so that reading past it is caught by sanitizers.
    const std::vector<unsigned char> exact(bytes.begin(), bytes.end());
    // For the empty block the size is 0 and the pointer may be null, so the parser has to check
    // the size before it reads.
    EXPECT_EQ(host::exifOrientation(exact.data(), exact.size()), GetParam().orientation);
}

// Nearly all the rejected blocks carry a value other than 1 or none, so the fallback cannot be
// mistaken for a value read. EntryEndsAfterItsValue lacks the two padding bytes and still counts:
// the bounds check must cover the value, not all 12 bytes. DirectoryFurtherOn has four filler
// bytes after the 8-byte header, hence offset 12. With an offset of 0xFFFFFFFF, adding 2 in 32
// bits would wrap to 1 and seem in range.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ExifOrientationParseTest,
    testing::Values(
        ParseCase{"Motorola", header(true).u16(1).entry(0x0112, 3, 1, 6).u32(0), 6},
        ParseCase{"Intel", header(false).u16(1).entry(0x0112, 3, 1, 8).u32(0), 8},
        ParseCase{"AfterOtherTags",
                  header(false)
                      .u16(3)
                      .entry(0x010F, 2, 4, 0)
                      .entry(0x0110, 2, 4, 0)
                      .entry(0x0112, 3, 1, 3),
                  3},
        ParseCase{"DirectoryFurtherOn",
                  header(true, 12).u32(0xDEADBEEF).u16(1).entry(0x0112, 3, 1, 5), 5},
        ParseCase{"NoOrientationTag", header(true).u16(1).entry(0x010F, 2, 4, 0), 1},
        ParseCase{"ValueZero", header(true).u16(1).entry(0x0112, 3, 1, 0), 1},
        ParseCase{"ValueNine", header(true).u16(1).entry(0x0112, 3, 1, 9), 1},
        ParseCase{"NotAShort", header(true).u16(1).entry(0x0112, 4, 1, 6), 1},
        ParseCase{"CountZero", header(true).u16(1).entry(0x0112, 3, 0, 6), 1},
        ParseCase{"EntryEndsAfterItsValue", header(true).u16(1).u16(0x0112).u16(3).u32(1).u16(6),
                  6},
        ParseCase{"EntryCutBeforeValue", header(true).u16(1).u16(0x0112).u16(3).u32(1), 1},
        ParseCase{"EntriesClaimedButMissing", header(true).u16(0xFFFF), 1},
        ParseCase{"DirectoryPastTheEnd", header(true, 4000).u16(1).entry(0x0112, 3, 1, 6), 1},
        ParseCase{"DirectoryAtTheTopOfTheRange",
                  header(true, 0xFFFFFFFF).u16(1).entry(0x0112, 3, 1, 6), 1},
        ParseCase{"WrongMagic",
                  TiffBlock(true).text("MM").u16(43).u32(8).u16(1).entry(0x0112, 3, 1, 6), 1},
        ParseCase{"UnknownByteOrder",
                  TiffBlock(true).text("MI").u16(42).u32(8).u16(1).entry(0x0112, 3, 1, 6), 1},
        ParseCase{"TooShortForAHeader", TiffBlock(true).text("MM").u16(42), 1},
        ParseCase{"Empty", TiffBlock(true), 1}),
    [](const testing::TestParamInfo<ParseCase>& row) { return row.param.label; });

} // namespace
