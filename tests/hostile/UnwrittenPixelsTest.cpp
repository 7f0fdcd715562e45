// A BMP that leaves pixels unwritten (cut off, or run-length data that skips some) shows them the
// same way every time, whatever the memory held before; one that holds no whole row fails.
#include "tests/support/hostile/HostileBytes.h"
#include "tests/support/pictures/Loading.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <malloc.h>

namespace {

using hostile::BmpLayout;
using hostile::RleDamage;
using testsupport::TempFolder;

// None of the four is a grey, so a stored pixel cannot be mistaken for one that was never written.
const QColor Red(230, 30, 40), Green(40, 200, 60), Blue(30, 60, 220), Ivory(250, 245, 225);

QImage quarters() {
    return testsupport::quadrantImage(64, 48, Red, Green, Blue, Ivory);
}

// The sound file up to half-way through its pixels.
std::string cutInHalf(const std::string& bmp, std::size_t pixelBytes) {
    // Relies on the pixels being the last thing in the file. With 9216 pixel bytes the last 4608
    // go, which are 24 of the 48 rows at 192 bytes each.
    return bmp.substr(0, bmp.size() - pixelBytes / 2);
}

// Pixel bytes of a 64 by 48 picture at 24, 32 and 16 bits: 9216, 12288 and 6144. BMP pads rows to
// a multiple of four bytes, but rows of 192, 256 and 128 need no padding, so the plain products
// hold.
constexpr std::size_t Rows24 = 64 * 3 * 48, Rows32 = 64 * 4 * 48, Rows16 = 64 * 2 * 48;

// A damaged file whose header still states the full size, which the loaded picture has to keep.
struct UnwrittenCase {
    const char* label;
    std::function<std::string()> bytes;
    QSize natural;
};

void PrintTo(const UnwrittenCase& c, std::ostream* out) {
    *out << c.label;
}

// glibc fills every new block with the complement of `marker` while this lives, so that memory a
// decoder leaves alone shows a colour of its own.
class DirtyHeap {
  public:
    // The setting holds for the whole process, so two of these must not overlap: the end of one
    // switches the filling off for both.
    explicit DirtyHeap(int marker) { mallopt(M_PERTURB, marker); }
    ~DirtyHeap() { mallopt(M_PERTURB, 0); }
    DirtyHeap(const DirtyHeap&) = delete;
    DirtyHeap& operator=(const DirtyHeap&) = delete;
};

QImage loadOver(const std::string& path, int marker) {
    // Has to live through both the load and the conversion, so that blocks taken by either are
    // filled. The common format lets two results be compared pixel by pixel.
    const DirtyHeap dirty(marker);
    return picturetest::loadNatural(path).image.convertToFormat(QImage::Format_RGB32);
}

class UnwrittenPixelsTest : public testing::TestWithParam<UnwrittenCase> {};

TEST_P(UnwrittenPixelsTest, LookTheSameWhateverTheMemoryHeld) {
    TempFolder folder;
    const std::string path = folder.write("p.bmp", GetParam().bytes());
    // The markers fill new blocks with 0xA5 and 0x3C. A pixel the decoder never wrote would come
    // out as 165 in each channel the first time and as 60 the second, and the images would differ.
    const QImage first = loadOver(path, 0x5A);
    const QImage second = loadOver(path, 0xC3);
    // Comes before the comparison because two empty images would also be equal.
    ASSERT_EQ(first.size(), GetParam().natural);
    EXPECT_TRUE(first == second) << "unwritten pixels show what the memory held";
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnwrittenPixelsTest,
    testing::Values(
        UnwrittenCase{"Bits24CutInHalf",
                      [] { return cutInHalf(testsupport::encodeBmp(quarters()), Rows24); },
                      {64, 48}},
        UnwrittenCase{"Bits32CutInHalf",
                      [] { return cutInHalf(testsupport::encodeBmp(quarters(), 32), Rows32); },
                      {64, 48}},
        UnwrittenCase{
            "Bits16CutInHalf",
            [] { return cutInHalf(hostile::bmpIn(quarters(), BmpLayout::Rgb555), Rows16); },
            {64, 48}},
        UnwrittenCase{
            "MaskedCutInHalf",
            [] { return cutInHalf(hostile::bmpIn(quarters(), BmpLayout::Bitfields32), Rows32); },
            {64, 48}},
        UnwrittenCase{
            "TopDownCutInHalf",
            [] { return cutInHalf(hostile::bmpIn(quarters(), BmpLayout::TopDown24), Rows24); },
            {64, 48}},
        UnwrittenCase{
            "Rle8EndingEarly",
            [] { return hostile::damagedRle(quarters(), BmpLayout::Rle8, RleDamage::EndsEarly); },
            {64, 48}},
        UnwrittenCase{
            "Rle8SkippingRows",
            [] { return hostile::damagedRle(quarters(), BmpLayout::Rle8, RleDamage::SkipsPixels); },
            {64, 48}},
        UnwrittenCase{
            "Rle8CutInHalf",
            [] { return hostile::damagedRle(quarters(), BmpLayout::Rle8, RleDamage::CutInHalf); },
            {64, 48}}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(UnwrittenPixelsTest, RowsMissingFromACutOffFileAreMidGrey) {
    TempFolder folder;
    const std::string path =
        folder.write("cut.bmp", cutInHalf(testsupport::encodeBmp(quarters()), Rows24));
    const QImage image = loadOver(path, 0x5A);
    // Stored bottom row first: the bottom half is in the file, the top half is not.
    EXPECT_EQ(image.pixelColor(48, 40), Ivory);
    // The file holds rows 24 to 47, so the point (63, 23) lies in the last missing row, directly
    // above the first stored one. The grey is a fixed colour, not one that depends on the fill.
    for (const QPoint at : {QPoint(0, 0), QPoint(40, 10), QPoint(63, 23)}) {
        EXPECT_EQ(image.pixelColor(at), QColor(128, 128, 128)) << at.x() << "," << at.y();
    }
}

// A file from which not even one whole row can be read, so there is no size to expect.
struct NoPixelsCase {
    const char* label;
    std::function<std::string()> bytes;
};

void PrintTo(const NoPixelsCase& c, std::ostream* out) {
    *out << c.label;
}

class NoPixelsTest : public testing::TestWithParam<NoPixelsCase> {};

// The counterpart of the cut files above: with no row at all, the load must throw and not return a
// picture that is grey all over.
TEST_P(NoPixelsTest, FailsToLoad) {
    TempFolder folder;
    const std::string path = folder.write("p.bmp", GetParam().bytes());
    EXPECT_THROW(picturetest::loadNatural(path), host::PictureLoadError);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NoPixelsTest,
    testing::Values(
        NoPixelsCase{"PixelsPastTheEnd",
                     [] {
                         // The headers take 54 bytes and the pixels 9216, so the sound file ends
                         // at 9270 and this offset, 10270, points 1000 bytes past the end.
                         return hostile::bmpWithPixelOffset(
                             quarters(), static_cast<std::uint32_t>(54 + Rows24 + 1000));
                     }},
        NoPixelsCase{"LargestPixelOffset",
                     [] { return hostile::bmpWithPixelOffset(quarters(), UINT32_MAX); }},
        NoPixelsCase{"EndingWhereThePixelsBegin",
                     [] { return testsupport::encodeBmp(quarters(), 8).substr(0, 54 + 256 * 4); }},
        NoPixelsCase{"EndingInsideThePalette",
                     [] { return testsupport::encodeBmp(quarters(), 8).substr(0, 54 + 100); }},
        NoPixelsCase{"RowWiderThanTheFile",
                     [] { return hostile::bmpClaimingSize(quarters(), 20000, 1); }}),
    [](const auto& row) { return std::string(row.param.label); });

} // namespace
