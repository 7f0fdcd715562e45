// A display costs what the file really holds: a JPEG whose data ends early shows what was
// decoded up to the end and libjpeg's mid grey after it, as libjpeg itself gives it, without the
// decoder going on over invented blocks; a file of which nothing can be shown gets the placard,
// however large the picture it claims; and a picture larger than the screen is reduced while
// its rows arrive, with the same pixels as a whole decode scaled smoothly.
#include "tests/picture/LibjpegReference.h"
#include "tests/support/pictures/Loading.h"

#include "host/picture/jpeg/JpegScale.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/HostileJpegs.h"
#include "tests/support/pictures/ImageCompare.h"
#include "tests/support/pictures/JpegBytes.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using picturetest::loadAt;
using picturetest::loadNatural;
using testsupport::TempFolder;

const QImage& photo() {
    static const QImage image = testsupport::photoLikeImage(320, 240, 7);
    return image;
}

// Offsets of every scan's SOS marker.
std::vector<std::size_t> scanStarts(const std::string& jpeg) {
    std::vector<std::size_t> starts;
    for (std::size_t at = jpeg.find("\xFF\xDA"); at != std::string::npos;
         at = jpeg.find("\xFF\xDA", at + 2)) {
        starts.push_back(at);
    }
    return starts;
}

struct CutCase {
    const char* label;
    testsupport::JpegOptions options;
    // Where the file is cut, as a share of the bytes from its first scan's data to its end.
    double share;
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.label;
}

// The file of `c`, cut where `c` says.
std::string cutFile(const CutCase& c) {
    const std::string whole = testsupport::encodeJpeg(photo(), c.options);
    const std::size_t data = testsupport::firstScanDataOffset(whole);
    return whole.substr(
        0, data + static_cast<std::size_t>(static_cast<double>(whole.size() - data) * c.share));
}

class CutFileTest : public testing::TestWithParam<CutCase> {};

// Shown at its own size, a cut file gives exactly libjpeg's own picture of it: what was decoded,
// then its grey.
TEST_P(CutFileTest, ShowsWhatLibjpegGivesForIt) {
    const std::string cut = cutFile(GetParam());
    TempFolder folder;
    const host::Picture picture = loadNatural(folder.write("cut.jpg", cut));
    const QImage reference = picturetest::libjpegDecode(cut);
    ASSERT_EQ(picture.image.size(), reference.size());
    EXPECT_EQ(testsupport::maxChannelDifference(picture.image, reference), 0);
    EXPECT_NE(reference.pixel(reference.width() / 2, reference.height() - 1),
              picture.image.pixel(0, 0))
        << "the cut did not lose the bottom of the picture";
}

// Shown smaller, it is reduced from that picture.
TEST_P(CutFileTest, ShownSmallerLooksLikeLibjpegsPictureScaledSmoothly) {
    const std::string cut = cutFile(GetParam());
    TempFolder folder;
    const QSize drawn(110, 83);
    const host::Picture picture = loadAt(folder.write("cut.jpg", cut), drawn);
    const int numerator = host::jpegScaleNumerator(QSize(320, 240), drawn);
    const QImage reference = picturetest::libjpegDecode(cut, numerator)
                                 .scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_EQ(picture.image.size(), drawn);
    EXPECT_LT(testsupport::meanAbsoluteDifference(picture.image, reference), 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutFileTest,
    testing::Values(CutCase{"Baseline15", {}, 0.15}, CutCase{"Baseline40", {}, 0.40},
                    CutCase{"Baseline70", {}, 0.70}, CutCase{"Baseline95", {}, 0.95},
                    CutCase{"Restarts40", {.restartRows = 1}, 0.40},
                    CutCase{"Gray50", {.colour = testsupport::JpegOptions::Colour::Gray}, 0.50},
                    CutCase{"Progressive30", {.progressive = true}, 0.30},
                    CutCase{"Progressive60", {.progressive = true}, 0.60},
                    CutCase{"Progressive90", {.progressive = true}, 0.90}),
    [](const auto& row) { return std::string(row.param.label); });

bool shows(const TempFolder& folder, const std::string& bytes, QSize drawn = QSize(160, 120)) {
    try {
        return loadAt(folder.write("cut.jpg", bytes), drawn).image.size() == drawn;
    } catch (const host::PictureLoadError&) {
        return false;
    }
}

// Where the entropy-coded data that starts at `data` ends: at the first marker after it.
std::size_t dataEnd(const std::string& jpeg, std::size_t data) {
    for (std::size_t at = jpeg.find('\xFF', data); at + 1 < jpeg.size();
         at = jpeg.find('\xFF', at + 1)) {
        const auto next = static_cast<unsigned char>(jpeg[at + 1]);
        if (next != 0x00 && (next < 0xD0 || next > 0xD7)) {
            return at;
        }
    }
    return jpeg.size();
}

TEST(NothingRecoveredTest, AProgressiveFileShowsOnlyOnceItsFirstScanIsWhole) {
    const std::string whole = testsupport::encodeJpeg(photo(), {.progressive = true});
    const std::vector<std::size_t> scans = scanStarts(whole);
    ASSERT_GE(scans.size(), 3u);
    const std::size_t data = testsupport::firstScanDataOffset(whole);
    const std::size_t firstScanEnd = dataEnd(whole, data);
    TempFolder folder;
    // The last byte or two may hold only the bits that pad the scan to whole bytes.
    for (std::size_t length = data + 1; length + 2 < firstScanEnd; length += 11) {
        EXPECT_FALSE(shows(folder, whole.substr(0, length))) << "cut at " << length;
    }
    EXPECT_TRUE(shows(folder, whole.substr(0, firstScanEnd)));
    EXPECT_TRUE(shows(folder, whole.substr(0, scans[2] + 20)));
}

// A few hundred bytes that claim a picture of 65500 by 65500 pixels: the placard, at once.
TEST(NothingRecoveredTest, AHugeClaimWithoutDataShowsThePlacard) {
    const QImage small = testsupport::photoLikeImage(16, 16, 3);
    TempFolder folder;
    for (const testsupport::JpegOptions& options :
         {testsupport::JpegOptions{}, testsupport::JpegOptions{.arithmetic = true},
          testsupport::JpegOptions{.restartRows = 1}}) {
        const std::string claim =
            testsupport::withFrameSize(testsupport::encodeJpeg(small, options), 65500, 65500);
        for (const QSize drawn : {QSize(1063, 1063), QSize(0, 0), QSize(65500, 65500)}) {
            EXPECT_THROW(loadAt(folder.write("claim.jpg", claim), drawn), host::PictureLoadError)
                << "arithmetic " << options.arithmetic << ", drawn " << drawn.width();
        }
    }
}

// A claim whose one scan sends AC coefficients only, which the loader skips for a picture shown at
// 1/8: its output, a pass over every block, is held against its data like a scan, so it is
// refused at once, not made over the claimed area.
TEST(NothingRecoveredTest, AClaimOfSkippedScansShowsThePlacard) {
    const std::string progressive = testsupport::encodeJpeg(
        testsupport::photoLikeImage(32, 32, 3),
        {.progressive = true, .colour = testsupport::JpegOptions::Colour::Gray});
    const std::string claim =
        testsupport::withFrameSize(testsupport::withOnlyScan(progressive, 1), 12000, 32000);
    TempFolder folder;
    EXPECT_THROW(loadAt(folder.write("claim.jpg", claim), QSize(400, 1063)),
                 host::PictureLoadError);
}

TEST(NothingRecoveredTest, AnArithmeticFileShowsOnlyOnceItsFirstRowOfBlocksIsWhole) {
    const std::string whole = testsupport::encodeJpeg(photo(), {.arithmetic = true});
    const std::size_t data = testsupport::firstScanDataOffset(whole);
    TempFolder folder;
    EXPECT_FALSE(shows(folder, whole.substr(0, data + 1)));
    EXPECT_FALSE(shows(folder, whole.substr(0, data + 20)));
    EXPECT_TRUE(shows(folder, whole.substr(0, data + (whole.size() - data) / 2)));
}

// Where a file's entropy-coded data ends before its picture does.
enum class Ending {
    // An end-of-image marker in the middle of the data.
    EndOfImage,
    // A restart marker, though the file declares no restart interval.
    RestartWithoutInterval,
    // A restart marker that is not the one due (the file has one each row of blocks).
    RestartNotDue,
    // Another marker: a Huffman table's.
    OtherMarker,
};

struct EndingCase {
    const char* label;
    testsupport::JpegOptions options;
    Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* out) {
    *out << c.label;
}

// `whole` with its data ended half-way by `ending`, and where that is.
std::pair<std::string, std::size_t> endedHalfWay(const std::string& whole, Ending ending) {
    const std::size_t data = testsupport::firstScanDataOffset(whole);
    std::size_t at = data + (whole.size() - data) / 2;
    if (ending == Ending::RestartNotDue) {
        // The first restart marker from half-way on gets a number three further on.
        at = whole.find("\xFF", at);
        while (at != std::string::npos &&
               (static_cast<unsigned char>(whole[at + 1]) & 0xF8) != 0xD0) {
            at = whole.find("\xFF", at + 1);
        }
        std::string bytes = whole;
        bytes[at + 1] = static_cast<char>(0xD0 + ((bytes[at + 1] - 0xD0 + 3) & 7));
        return {bytes, at};
    }
    while (static_cast<unsigned char>(whole[at - 1]) == 0xFF) {
        ++at;
    }
    const char* marker = ending == Ending::EndOfImage               ? "\xFF\xD9"
                         : ending == Ending::RestartWithoutInterval ? "\xFF\xD0"
                                                                    : "\xFF\xC4";
    return {whole.substr(0, at) + marker + whole.substr(at), at};
}

class DataEndingTest : public testing::TestWithParam<EndingCase> {};

// However the data ends, the rows above the one where it ends are the whole file's, and the
// rest is mid grey: nothing past the end is decoded, nor taken up again after it.
TEST_P(DataEndingTest, ShowsTheRowsAboveAndGreyBelow) {
    const EndingCase& c = GetParam();
    const std::string whole = testsupport::encodeJpeg(photo(), c.options);
    const auto [ended, at] = endedHalfWay(whole, c.ending);
    const std::vector<std::size_t> rowEnds = picturetest::libjpegRowEnds(whole);
    const QImage complete = picturetest::libjpegDecode(whole);
    const int rowsPerBlockRow = complete.height() / static_cast<int>(rowEnds.size());
    // The rows of blocks wholly before the end, a decoder's look-ahead left aside.
    const auto wholeRows = static_cast<int>(
        std::upper_bound(rowEnds.begin(), rowEnds.end(), at - 8) - rowEnds.begin());
    ASSERT_GE(wholeRows, 2);
    TempFolder folder;
    const host::Picture picture = loadNatural(folder.write("ended.jpg", ended));
    ASSERT_EQ(picture.image.size(), complete.size());
    const int top = (wholeRows - 1) * rowsPerBlockRow;
    EXPECT_EQ(testsupport::maxChannelDifference(picture.image.copy(0, 0, complete.width(), top),
                                                complete.copy(0, 0, complete.width(), top)),
              0);
    EXPECT_LE(testsupport::channelDistance(picture.image, {0, complete.height() - 1},
                                           QColor(128, 128, 128)),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, DataEndingTest,
    testing::Values(EndingCase{"EndOfImage", {}, Ending::EndOfImage},
                    EndingCase{"RestartWithoutInterval", {}, Ending::RestartWithoutInterval},
                    EndingCase{"RestartNotDue", {.restartRows = 1}, Ending::RestartNotDue},
                    EndingCase{"OtherMarker", {}, Ending::OtherMarker},
                    EndingCase{"ArithmeticEndOfImage", {.arithmetic = true}, Ending::EndOfImage},
                    EndingCase{"ArithmeticRestartNotDue",
                               {.arithmetic = true, .restartRows = 1},
                               Ending::RestartNotDue},
                    EndingCase{"ArithmeticOtherMarker", {.arithmetic = true}, Ending::OtherMarker}),
    [](const auto& row) { return std::string(row.param.label); });

// An arithmetic encoder leaves out the zero bytes that would end its data, and its decoder makes
// them up itself once it meets the end. Zero bytes that a file holds there are the same zeros: a
// file shows as it does without them, and its decoder stops as soon at the rows they repeat.
TEST(TrailingZerosTest, ArithmeticDataEndingInZerosShowsAsWithoutThem) {
    const auto withZerosAtTheEnd = [](const std::string& jpeg, std::size_t count) {
        const std::size_t end = jpeg.rfind("\xFF\xD9");
        return jpeg.substr(0, end) + std::string(count, '\0') + jpeg.substr(end);
    };
    TempFolder folder;
    const struct {
        const char* label;
        std::string jpeg;
        QSize drawn;
    } files[] = {
        {"photo", testsupport::encodeJpeg(photo(), {.arithmetic = true}), {320, 240}},
        {"progressive photo",
         testsupport::encodeJpeg(photo(), {.progressive = true, .arithmetic = true}),
         {160, 120}},
        // Its strip of two rows of blocks repeats down its claimed 65500 rows.
        {"claim",
         testsupport::arithmeticClaim(testsupport::JpegOptions::Colour::Rgb,
                                      testsupport::JpegOptions::Sampling::S444),
         {1063, 1063}},
    };
    for (const auto& file : files) {
        const QImage plain = loadAt(folder.write("plain.jpg", file.jpeg), file.drawn).image;
        const QImage zeros =
            loadAt(folder.write("zeros.jpg", withZerosAtTheEnd(file.jpeg, 10000)), file.drawn)
                .image;
        ASSERT_EQ(zeros.size(), plain.size()) << file.label;
        EXPECT_EQ(testsupport::maxChannelDifference(zeros, plain), 0) << file.label;
    }
}

// A scan out of order (one that refines what is already known to full precision, as a repeat of
// the last refinement does) is paid for by its own bytes: a flat picture whose last refinement
// repeats hundreds of times for a few bytes each shows at once what its sound scans give, as
// libjpeg shows it after decoding every repeat.
TEST(ScanOutOfOrderTest, RepeatedRefinementsOfAFlatPictureShowAtOnce) {
    const QSize stored(4000, 3000);
    const std::string sound = testsupport::flatRepeatedRefinement(stored, false, 0, 0);
    const std::string repeated = testsupport::flatRepeatedRefinement(stored, false, 900, 700);
    TempFolder folder;
    const std::string path = folder.write("repeated.jpg", repeated);
    for (const int numerator : {2, 4, 8}) {
        const QImage shown = loadAt(path, host::jpegScaledSize(stored, numerator)).image;
        const QImage reference = picturetest::libjpegDecode(sound, numerator);
        ASSERT_EQ(shown.size(), reference.size()) << numerator << "/8";
        EXPECT_EQ(testsupport::maxChannelDifference(shown, reference), 0) << numerator << "/8";
    }
}

// Squares of colours 1000 pixels wide, with a fine grain to scale.
void patternRow(int y, uchar* rgb, int width) {
    for (int x = 0; x < width; ++x) {
        const int square = (x / 1000 + y / 1000 * 7) % 5;
        const int grain = ((x * 7 + y * 13) % 32) - 16;
        static constexpr int Colours[5][3] = {
            {200, 40, 40}, {40, 170, 60}, {40, 70, 220}, {230, 200, 30}, {30, 190, 200}};
        for (int c = 0; c < 3; ++c) {
            rgb[3 * x + c] = static_cast<uchar>(std::clamp(Colours[square][c] + grain, 0, 255));
        }
    }
}

// A 300-megapixel baseline JPEG, reduced to a screen while its rows arrive, is what the whole
// decode at its reduced scale, scaled smoothly, shows.
TEST(LargePictureTest, IsReducedToTheSamePixelsAsAWholeDecodeScaledSmoothly) {
    const QSize stored(20000, 15000);
    const std::string jpeg = testsupport::encodeJpegRows(
        stored, [&stored](int y, uchar* rgb) { patternRow(y, rgb, stored.width()); },
        {.quality = 75});
    TempFolder folder;
    const QSize drawn(1417, 1063);
    const host::Picture picture = loadAt(folder.write("large.jpg", jpeg), drawn);
    ASSERT_EQ(picture.naturalSize, stored);
    ASSERT_EQ(picture.image.size(), drawn);
    const QImage reference =
        picturetest::libjpegDecode(jpeg, host::jpegScaleNumerator(stored, drawn))
            .scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(testsupport::meanAbsoluteDifference(picture.image, reference), 1.5);
    // The squares are where the pattern puts them.
    for (const QPoint square : {QPoint(500, 500), QPoint(3500, 1500), QPoint(19500, 14500)}) {
        uchar expected[3 * 20000];
        patternRow(square.y(), expected, stored.width());
        const QPoint at(square.x() * drawn.width() / stored.width(),
                        square.y() * drawn.height() / stored.height());
        const uchar* rgb = expected + 3 * square.x();
        EXPECT_LE(testsupport::channelDistance(picture.image, at, QColor(rgb[0], rgb[1], rgb[2])),
                  24)
            << square.x() << "," << square.y();
    }
}

// What this machine has free (MemAvailable), in bytes; 0 when it does not say.
long long availableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string field;
    long long kilobytes = 0;
    while (meminfo >> field >> kilobytes) {
        if (field == "MemAvailable:") {
            return kilobytes * 1024;
        }
        meminfo.ignore(64, '\n');
    }
    return 0;
}

// A smooth progressive photo of 12000 by 9000 pixels in under a megabyte: libjpeg holds its
// 324 MB of coefficients, which become resident as its scans fill them, where the machine has
// the memory free; where it has not, the placard.
TEST(LargePictureTest, AProgressivePhotoLargerThanThePixelLimitShows) {
    const QSize stored(12000, 9000);
    const QImage smooth = testsupport::gradientImage(1200, 900);
    const std::string jpeg = testsupport::encodeJpegRows(
        stored,
        [&smooth, &stored](int y, uchar* rgb) {
            const auto* row = reinterpret_cast<const QRgb*>(smooth.constScanLine(y / 10));
            for (int x = 0; x < stored.width(); ++x) {
                rgb[3 * x] = static_cast<uchar>(qRed(row[x / 10]));
                rgb[3 * x + 1] = static_cast<uchar>(qGreen(row[x / 10]));
                rgb[3 * x + 2] = static_cast<uchar>(qBlue(row[x / 10]));
            }
        },
        {.quality = 75, .progressive = true});
    ASSERT_LT(jpeg.size(), std::size_t{1} << 20);
    TempFolder folder;
    const std::string path = folder.write("large.jpg", jpeg);
    const QSize drawn(1417, 1063);
    // 4:2:0: a block of 128 bytes for each 64 pixels of luminance and half a one of colour.
    const long long coefficients = 3LL * stored.width() * stored.height();
    if (coefficients > availableMemory() / 2) {
        EXPECT_THROW(loadAt(path, drawn), host::PictureLoadError);
        return;
    }
    const host::Picture picture = loadAt(path, drawn);
    ASSERT_EQ(picture.naturalSize, stored);
    ASSERT_EQ(picture.image.size(), drawn);
    for (const QPoint at : {QPoint(100, 100), QPoint(708, 531), QPoint(1300, 1000)}) {
        const QPoint source(at.x() * smooth.width() / drawn.width(),
                            at.y() * smooth.height() / drawn.height());
        EXPECT_LE(testsupport::channelDistance(picture.image, at, smooth.pixelColor(source)), 12)
            << at.x() << "," << at.y();
    }
}

} // namespace
