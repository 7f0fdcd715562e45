// Files that cannot be shown fail cleanly and at once, hostile ones within fixed bounds, and a
// cut-off JPEG shows what can be recovered of it.
#include "tests/support/pictures/Loading.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/ImageCompare.h"
#include "tests/support/pictures/JpegBytes.h"
#include "tests/support/pictures/LittleEndian.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using picturetest::loadAt;
using picturetest::loadNatural;
using testsupport::TempFolder;

const QColor Red(230, 30, 40), Blue(30, 60, 220);

QImage sample() {
    return testsupport::gradientImage(64, 48);
}

std::string pngBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    sample().save(&buffer, "PNG");
    return bytes.toStdString();
}

// A BMP whose header claims another size than its pixels have.
std::string bmpClaiming(std::int32_t width, std::int32_t height) {
    std::string bmp = testsupport::encodeBmp(sample());
    testsupport::patchLittle32(bmp, 18, static_cast<std::uint32_t>(width));
    testsupport::patchLittle32(bmp, 22, static_cast<std::uint32_t>(height));
    return bmp;
}

// A GIF whose screen and frame claim another size than its data has.
std::string gifClaiming(unsigned width, unsigned height) {
    std::string gif = testsupport::encodeGif({sample()});
    const std::size_t frame = gif.find('\x2C', 13 + 3 * 256);
    for (const std::size_t at : {std::size_t{6}, frame + 5}) {
        gif[at] = static_cast<char>(width & 0xFF);
        gif[at + 1] = static_cast<char>(width >> 8);
        gif[at + 2] = static_cast<char>(height & 0xFF);
        gif[at + 3] = static_cast<char>(height >> 8);
    }
    return gif;
}

// A GIF whose 64 by 48 frame lies in the top left corner of a screen of `side` by `side` pixels.
std::string gifOnAScreenOf(unsigned side) {
    std::string gif = testsupport::encodeGif({sample()});
    for (const std::size_t at : {std::size_t{6}, std::size_t{8}}) {
        gif[at] = static_cast<char>(side & 0xFF);
        gif[at + 1] = static_cast<char>(side >> 8);
    }
    return gif;
}

std::string jpegBytes(const testsupport::JpegOptions& options = {}) {
    return testsupport::encodeJpeg(sample(), options);
}

std::string jpegCutAt(std::size_t length) {
    return jpegBytes().substr(0, length);
}

std::string jpegCutBeforeData(std::ptrdiff_t fromDataStart) {
    const std::string jpeg = jpegBytes();
    return jpeg.substr(0, static_cast<std::size_t>(
                              static_cast<std::ptrdiff_t>(testsupport::firstScanDataOffset(jpeg)) +
                              fromDataStart));
}

struct BadFile {
    const char* label;
    const char* name;
    std::function<std::string()> bytes;
};

void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.label;
}

const BadFile BadFiles[] = {
    {"Empty", "empty.jpg", [] { return std::string(); }},
    {"PngNamedJpg", "png.jpg", pngBytes},
    {"TextNamedJpg", "text.jpg", [] { return std::string("Das ist kein Bild.\n"); }},
    {"BmpMagicOnly", "junk.bmp", [] { return std::string("BM") + std::string(200, '\x11'); }},
    {"GifMagicOnly", "junk.gif", [] { return std::string("GIF89a") + std::string(200, '\x11'); }},
    {"GifOfAnotherVersion", "old.gif",
     [] { return "GIF88a" + testsupport::encodeGif({sample()}).substr(6); }},
    {"JpegMagicOnly", "junk.jpg",
     [] { return std::string("\xFF\xD8\xFF") + std::string(200, '\x11'); }},
    {"JpegCutAfterMagic", "cut.jpg", [] { return jpegCutAt(3); }},
    {"JpegCutInTheHeader", "cut.jpg", [] { return jpegCutAt(100); }},
    {"JpegCutInTheScanHeader", "cut.jpg", [] { return jpegCutBeforeData(-3); }},
    {"JpegCutBeforeItsData", "cut.jpg", [] { return jpegCutBeforeData(0); }},
    {"JpegEndingBeforeItsData", "end.jpg", [] { return jpegCutBeforeData(0) + "\xFF\xD9"; }},
    {"JpegWithoutPixels", "zero.jpg", [] { return testsupport::withFrameSize(jpegBytes(), 0, 0); }},
    // A progressive file's coefficients are held whole: 430 MB here, for the bytes of 64 by 48
    // pixels.
    {"ProgressiveJpegClaimingMoreThanItHolds", "huge.jpg",
     [] { return testsupport::withFrameSize(jpegBytes({.progressive = true}), 12000, 12000); }},
    {"JpegWithTooManyScans", "scans.jpg",
     [] { return testsupport::withLastScanRepeated(jpegBytes({.progressive = true}), 1500); }},
    {"BmpWithoutPixels", "zero.bmp", [] { return bmpClaiming(0, 0); }},
    {"BmpWithoutWidth", "zero.bmp", [] { return bmpClaiming(0, 48); }},
    {"BmpWithoutHeight", "zero.bmp", [] { return bmpClaiming(64, 0); }},
    {"BmpClaimingAHugeSize", "huge.bmp", [] { return bmpClaiming(100000, 100000); }},
    {"BmpClaimingANegativeWidth", "odd.bmp", [] { return bmpClaiming(-64, 48); }},
    {"BmpClaimingTheLowestHeight", "odd.bmp", [] { return bmpClaiming(64, INT32_MIN); }},
    {"GifClaimingAHugeSize", "huge.gif", [] { return gifClaiming(65535, 65535); }},
    {"GifWithoutPixels", "zero.gif", [] { return gifClaiming(0, 0); }},
};

// Every bad file fails, whether the picture is to be seen (drawn at its natural size, enlarged)
// or not yet (an empty draw size).
class BadFileTest : public testing::TestWithParam<std::tuple<BadFile, QSize>> {};

TEST_P(BadFileTest, FailsToLoad) {
    const auto& [bad, drawn] = GetParam();
    TempFolder folder;
    const std::string path = folder.write(bad.name, bad.bytes());
    EXPECT_THROW(loadAt(path, drawn), host::PictureLoadError);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest,
                         testing::Combine(testing::ValuesIn(BadFiles),
                                          testing::Values(QSize(1903, 1063), QSize(0, 0))),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).label) +
                                    (std::get<1>(row.param).isEmpty() ? "Hidden" : "Shown");
                         });

TEST(PixelLimitTest, AJpegTooLargeAtItsDrawSizeFails) {
    TempFolder folder;
    // Drawn at its natural size, this one would need 16 GiB of pixels.
    const std::string path =
        folder.write("huge.jpg", testsupport::withFrameSize(jpegBytes(), 65500, 65500));
    EXPECT_THROW(loadNatural(path), host::PictureLoadError);
}

// A GIF's picture has its screen's size, however small its frame is; a screen of any size the
// format allows shows, reduced to its draw size while its rows arrive, and beside its frame only
// the background, which costs the reduced picture.
class GifScreenTest : public testing::TestWithParam<unsigned> {};

TEST_P(GifScreenTest, AScreenOfAnySizeShows) {
    const unsigned side = GetParam();
    TempFolder folder;
    const std::string path = folder.write("screen.gif", gifOnAScreenOf(side));
    const QSize drawn(700, 700);
    const host::Picture picture = loadAt(path, drawn);
    EXPECT_EQ(picture.naturalSize, QSize(side, side));
    EXPECT_EQ(picture.image.size(), drawn);
}

// 187 MiB of pixels at four bytes each; 309 MiB, beyond the flat bound the loader once had; the
// largest screen a GIF can state.
INSTANTIATE_TEST_SUITE_P(Screens, GifScreenTest, testing::Values(7000u, 9000u, 65535u));

TEST(ScanLimitTest, AFileWithManyButNotTooManyScansLoads) {
    TempFolder folder;
    const std::string path = folder.write(
        "scans.jpg", testsupport::withLastScanRepeated(jpegBytes({.progressive = true}), 500));
    EXPECT_EQ(loadNatural(path).naturalSize, QSize(64, 48));
}

TEST(BadPathTest, MissingFileFails) {
    TempFolder folder;
    EXPECT_THROW(loadNatural(folder / "missing.jpg"), host::PictureLoadError);
}

TEST(BadPathTest, FolderNamedLikeAPictureFails) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "folder.bmp");
    EXPECT_THROW(loadNatural(folder / "folder.bmp"), host::PictureLoadError);
}

TEST(BadPathTest, PipeFailsWithoutWaitingForAWriter) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "pipe.jpg").c_str(), 0600), 0);
    EXPECT_THROW(loadNatural(folder / "pipe.jpg"), host::PictureLoadError);
}

TEST(BadPathTest, LinkToADeviceFails) {
    TempFolder folder;
    std::filesystem::create_symlink("/dev/zero", folder / "zero.jpg");
    EXPECT_THROW(loadNatural(folder / "zero.jpg"), host::PictureLoadError);
}

TEST(BadPathTest, DanglingLinkFails) {
    TempFolder folder;
    std::filesystem::create_symlink(folder / "gone.bmp", folder / "link.bmp");
    EXPECT_THROW(loadNatural(folder / "link.bmp"), host::PictureLoadError);
}

TEST(BadPathTest, LinkToAPictureLoads) {
    TempFolder folder;
    testsupport::writeBmp(folder, "real.bmp", sample());
    std::filesystem::create_symlink(folder / "real.bmp", folder / "link.bmp");
    EXPECT_EQ(loadNatural(folder / "link.bmp").naturalSize, QSize(64, 48));
}

TEST(BadPathTest, NulInsideThePathFails) {
    TempFolder folder;
    const std::string path = testsupport::writeBmp(folder, "a.bmp", sample());
    // Cut short at the NUL, the path would name the picture.
    EXPECT_THROW(loadNatural(path + std::string("\0.txt", 5)), host::PictureLoadError);
}

TEST(BadPathTest, UnreadableFileFails) {
    TempFolder folder;
    const std::string path = testsupport::writeBmp(folder, "locked.bmp", sample());
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    if (::access(path.c_str(), R_OK) == 0) {
        GTEST_SKIP() << "this user may read any file";
    }
    EXPECT_THROW(loadNatural(path), host::PictureLoadError);
}

TEST(BadPathTest, AFileThatWasReplacedShowsItsNewContent) {
    TempFolder folder;
    const std::string path = testsupport::writeBmp(folder, "a.bmp", sample());
    EXPECT_EQ(loadNatural(path).naturalSize, QSize(64, 48));
    testsupport::writeGif(folder, "a.bmp", {testsupport::solidImage(7, 9, Red)});
    EXPECT_EQ(loadNatural(path).naturalSize, QSize(7, 9));
}

// Red in the top half and blue in the bottom half, with grain, so that the compressed data is
// spread evenly over the rows.
QImage grainyRedOverBlue() {
    QImage image = testsupport::photoLikeImage(128, 512, 10);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor base = y < image.height() / 2 ? Red : Blue;
            const QRgb grain = image.pixel(x, y);
            // The grain of the gradient, centred on 0: its low bits.
            const int noise = qRed(grain) % 8 - 4;
            image.setPixel(x, y,
                           qRgb(base.red() + noise, base.green() + noise, base.blue() + noise));
        }
    }
    return image;
}

// The file cut off at `share` of its entropy-coded data.
struct CutCase {
    const char* label;
    testsupport::JpegOptions options;
    double share;
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.label;
}

class CutOffJpegTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutOffJpegTest, ShowsTheRecoveredTopPart) {
    const CutCase& c = GetParam();
    const std::string whole = testsupport::encodeJpeg(grainyRedOverBlue(), c.options);
    const std::size_t data = testsupport::firstScanDataOffset(whole);
    const auto length =
        data + static_cast<std::size_t>(static_cast<double>(whole.size() - data) * c.share);
    TempFolder folder;
    const std::string path = folder.write("cut.jpg", whole.substr(0, length));

    const host::Picture picture = loadNatural(path);
    ASSERT_EQ(picture.image.size(), QSize(128, 512));
    EXPECT_LE(testsupport::channelDistance(picture.image, {64, 8}, Red), 16);
    // The rows lost are filled, not made up.
    EXPECT_GT(testsupport::channelDistance(picture.image, {64, 500}, Blue), 40);
}

INSTANTIATE_TEST_SUITE_P(Files, CutOffJpegTest,
                         testing::Values(CutCase{"Baseline", {}, 0.3},
                                         CutCase{"Arithmetic", {.arithmetic = true}, 0.3}),
                         [](const auto& row) { return std::string(row.param.label); });

// One byte of data holds nothing whole of the picture: the placard, not a grey picture.
TEST(CutOffJpegTest, OneByteOfDataShowsNothing) {
    const std::string whole = testsupport::encodeJpeg(grainyRedOverBlue());
    TempFolder folder;
    const std::string path =
        folder.write("cut.jpg", whole.substr(0, testsupport::firstScanDataOffset(whole) + 1));
    EXPECT_THROW(loadNatural(path), host::PictureLoadError);
}

TEST(CutOffJpegTest, AProgressiveFileCutAfterItsFirstScansShowsACoarsePicture) {
    const QImage source = testsupport::quadrantImage(64, 128, Red, Red, Blue, Blue);
    const std::string whole = testsupport::encodeJpeg(source, {.progressive = true});
    // Up to the fourth scan: the DC scans of all three components are in.
    std::size_t cut = 0;
    for (int scan = 0; scan < 4; ++scan) {
        cut = whole.find("\xFF\xDA", cut + 1);
    }
    TempFolder folder;
    const host::Picture picture = loadNatural(folder.write("cut.jpg", whole.substr(0, cut)));
    EXPECT_LE(testsupport::channelDistance(picture.image, {32, 8}, Red), 20);
    EXPECT_LE(testsupport::channelDistance(picture.image, {32, 120}, Blue), 20);
}

TEST(CorruptJpegTest, DamagedDataInTheMiddleStillShowsAPicture) {
    std::string jpeg = testsupport::encodeJpeg(testsupport::photoLikeImage(200, 150));
    const std::size_t data = testsupport::firstScanDataOffset(jpeg);
    for (std::size_t at = data + (jpeg.size() - data) / 2;
         at < data + (jpeg.size() - data) / 2 + 40; ++at) {
        jpeg[at] = static_cast<char>(0xA5);
    }
    TempFolder folder;
    EXPECT_EQ(loadNatural(folder.write("damaged.jpg", jpeg)).image.size(), QSize(200, 150));
}

} // namespace
