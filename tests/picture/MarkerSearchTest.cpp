// The search for the next marker is bounded: bytes that are no marker and that no decoder needs
// (garbage after a scan's data or between marker segments, fill bytes, a tail of zeros where the
// end-of-image marker is missing) are read up to the larger of 1 MiB and the scan data read so
// far. Past that, the file ends there, and the picture shows as its data gave it.
#include "tests/picture/LibjpegReference.h"
#include "tests/support/pictures/Loading.h"

#include "host/picture/jpeg/JpegScale.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/ImageCompare.h"
#include "tests/support/pictures/JpegBytes.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace {

using testsupport::TempFolder;

const QSize PhotoSize(320, 240);

const std::string& progressivePhoto() {
    static const std::string jpeg = testsupport::encodeJpeg(
        testsupport::photoLikeImage(PhotoSize.width(), PhotoSize.height(), 12),
        {.progressive = true});
    return jpeg;
}

// The bytes this process has read from files so far (/proc/self/io).
long long bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string field;
    long long value = 0;
    while (io >> field >> value) {
        if (field == "rchar:") {
            return value;
        }
    }
    return -1;
}

// Where the header of scan `scan` (from 0) begins.
std::size_t scanHeaderAt(const std::string& jpeg, std::size_t scan) {
    std::size_t found = 0;
    for (const testsupport::JpegMarker& marker : testsupport::jpegMarkers(jpeg)) {
        if (marker.code == 0xDA && found++ == scan) {
            return marker.begin;
        }
    }
    throw std::out_of_range("no such scan");
}

// Loads `path`, a picture of the photo's size, at `numerator`/8 of it; a null image for the
// placard.
QImage shownOf(const std::string& path, int numerator = 8) {
    try {
        return picturetest::loadAt(path, host::jpegScaledSize(PhotoSize, numerator)).image;
    } catch (const host::PictureLoadError&) {
        return {};
    }
}

enum class Expected {
    // libjpeg's picture of the whole file, whose decoder skips what is no marker.
    Whole,
    // libjpeg's picture of the file up to the garbage: the file ends there.
    UpToTheGarbage,
    Placard,
};

struct Case {
    const char* label;
    // The scan header the garbage lies before (from 0).
    std::size_t beforeScan;
    char byte;
    std::size_t bytes;
    Expected expected;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

constexpr std::size_t Mebibyte = std::size_t{1} << 20;

const Case Cases[] = {
    {"GarbageBetweenScans", 4, '\x55', Mebibyte / 2, Expected::Whole},
    {"TooMuchGarbageBetweenScans", 4, '\x55', 2 * Mebibyte, Expected::UpToTheGarbage},
    {"ZerosBetweenScans", 4, '\0', Mebibyte / 2, Expected::Whole},
    {"TooManyZerosBetweenScans", 4, '\0', 2 * Mebibyte, Expected::UpToTheGarbage},
    {"FillBytesBetweenScans", 4, '\xFF', Mebibyte / 2, Expected::Whole},
    {"TooManyFillBytesBetweenScans", 4, '\xFF', 2 * Mebibyte, Expected::UpToTheGarbage},
    // At 1/8 the luminance's AC scans are skipped, not decoded: garbage after one is read as its
    // data as far as a bound of its own, then the file ends there; the scans after it are then
    // decoded again with every scan.
    {"GarbageAfterASkippedScan", 2, '\0', Mebibyte / 2, Expected::Whole},
    {"TooMuchGarbageAfterASkippedScan", 2, '\0', 2 * Mebibyte, Expected::UpToTheGarbage},
    // Before the first scan no scan data is read: 1 MiB of garbage is all there may be.
    {"GarbageBeforeTheFirstScan", 0, '\x55', Mebibyte / 2, Expected::Whole},
    {"TooMuchGarbageBeforeTheFirstScan", 0, '\x55', 2 * Mebibyte, Expected::Placard},
};

class MarkerSearchTest : public testing::TestWithParam<Case> {};

TEST_P(MarkerSearchTest, GivesUpPastTheBound) {
    const Case& c = GetParam();
    const std::string& whole = progressivePhoto();
    const std::string padded =
        testsupport::withBeforeScan(whole, c.beforeScan, std::string(c.bytes, c.byte));
    TempFolder folder;
    const std::string path = folder.write("garbage.jpg", padded);
    const std::string original =
        c.expected == Expected::Whole ? whole : whole.substr(0, scanHeaderAt(whole, c.beforeScan));
    for (const int numerator : {8, 1}) {
        const QImage shown = shownOf(path, numerator);
        if (c.expected == Expected::Placard) {
            EXPECT_TRUE(shown.isNull()) << numerator << "/8";
            continue;
        }
        const QImage reference = picturetest::libjpegDecode(original, numerator);
        ASSERT_EQ(shown.size(), reference.size()) << numerator << "/8";
        EXPECT_EQ(testsupport::maxChannelDifference(shown, reference), 0) << numerator << "/8";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MarkerSearchTest, testing::ValuesIn(Cases),
                         [](const auto& row) { return std::string(row.param.label); });

// A whole progressive photo without its end-of-image marker, followed by 8 GiB of zeros, as a
// broken copy or a disk image leaves one (a sparse file: it costs the test nothing). It shows
// whole, and the loader reads a few MiB of the tail, not all of it.
// Also at 1/8, where the last scan is skipped and the zeros read as its data, up to its bound.
TEST(MarkerSearchTest, AMissingEndAndATailOfZerosShowTheWholePicture) {
    const std::string& whole = progressivePhoto();
    TempFolder folder;
    const std::string path = folder.write("tail.jpg", testsupport::withoutEndMarker(whole));
    const long long tail = 8LL << 30;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(whole.size() - 2 + tail)), 0);
    for (const int numerator : {8, 1}) {
        const long long before = bytesReadSoFar();
        const QImage shown = shownOf(path, numerator);
        const long long read = bytesReadSoFar() - before;
        const QImage reference = picturetest::libjpegDecode(whole, numerator);
        ASSERT_EQ(shown.size(), reference.size()) << numerator << "/8";
        EXPECT_EQ(testsupport::maxChannelDifference(shown, reference), 0) << numerator << "/8";
        EXPECT_LT(read, 8LL << 20) << numerator << "/8";
    }
}

// A scan skipped at 1/8 whose data runs past its bound (four times the scan data before it) ends
// the file there; as scans after it may not have been read, the file is decoded again with every
// scan, and shows what libjpeg decodes of it whole: here the colour's scans, which follow the
// luminance's 1.8 MB of AC coefficients after 52 KB of DC values.
TEST(MarkerSearchTest, AScanSkippedPastItsBoundLeavesNoScanUnread) {
    const QSize size(2000, 1500);
    const std::string jpeg =
        testsupport::encodeJpeg(testsupport::photoLikeImage(size.width(), size.height(), 60),
                                {.quality = 95, .wholeAcScans = true});
    TempFolder folder;
    const std::string path = folder.write("long-scan.jpg", jpeg);
    const QImage shown = picturetest::loadAt(path, host::jpegScaledSize(size, 1)).image;
    const QImage reference = picturetest::libjpegDecode(jpeg, 1);
    ASSERT_EQ(shown.size(), reference.size());
    EXPECT_EQ(testsupport::maxChannelDifference(shown, reference), 0);
}

// Without the end-of-image marker and nothing after it, the file shows whole.
TEST(MarkerSearchTest, AMissingEndShowsTheWholePicture) {
    const std::string& whole = progressivePhoto();
    TempFolder folder;
    const QImage shown = shownOf(folder.write("end.jpg", testsupport::withoutEndMarker(whole)));
    const QImage reference = picturetest::libjpegDecode(whole);
    ASSERT_EQ(shown.size(), reference.size());
    EXPECT_EQ(testsupport::maxChannelDifference(shown, reference), 0);
}

} // namespace
