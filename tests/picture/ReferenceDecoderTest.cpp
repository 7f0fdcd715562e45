// Every whole JPEG shows what libjpeg itself decodes of it through its memory source, over every
// coding, colour, sampling, size and content; a cut one shows the reference decoder's whole rows
// or scans, or the placard when nothing of it is whole.
#include "tests/picture/LibjpegReference.h"
#include "tests/support/pictures/Loading.h"

#include "host/picture/jpeg/JpegScale.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/ImageCompare.h"
#include "tests/support/pictures/JpegBytes.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using picturetest::loadAt;
using picturetest::loadNatural;
using testsupport::JpegOptions;
using testsupport::TempFolder;
using Colour = JpegOptions::Colour;
using Sampling = JpegOptions::Sampling;

struct Coding {
    const char* label;
    JpegOptions options;
};

const Coding Codings[] = {
    {"Baseline", {}},
    {"Optimised", {.optimised = true}},
    {"Progressive", {.progressive = true}},
    {"Arithmetic", {.arithmetic = true}},
    {"ArithmeticProgressive", {.progressive = true, .arithmetic = true}},
    {"SeparateScans", {.separateScans = true}},
    {"RestartEveryBlock", {.restartBlocks = 1}},
    {"RestartEveryRow", {.restartRows = 1}},
};

struct Kind {
    const char* label;
    Colour colour;
    Sampling sampling;
};

const Kind Samplings[] = {
    {"444", Colour::Rgb, Sampling::S444}, {"422", Colour::Rgb, Sampling::S422},
    {"420", Colour::Rgb, Sampling::S420}, {"440", Colour::Rgb, Sampling::S440},
    {"411", Colour::Rgb, Sampling::S411},
};

const Kind OtherColours[] = {
    {"Grey", Colour::Gray, Sampling::Default},
    {"Cmyk", Colour::Cmyk, Sampling::Default},
    {"Ycck", Colour::Ycck, Sampling::Default},
    {"StoredRgb", Colour::StoredRgb, Sampling::Default},
};

enum class Content { OneColour, Gradient, Noise };

struct Size {
    const char* label;
    QSize size;
};

const Size OnePixel{"OnePixel", {1, 1}};
const Size Odd{"Odd", {61, 37}};
const Size Large{"Large", {2000, 1500}};

struct Case {
    std::string label;
    JpegOptions options;
    QSize size;
    Content content;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

QImage picture(Content content, QSize size) {
    switch (content) {
    case Content::OneColour:
        return testsupport::solidImage(size.width(), size.height(), QColor(200, 80, 40));
    case Content::Gradient:
        return testsupport::gradientImage(size.width(), size.height());
    case Content::Noise:
        return testsupport::photoLikeImage(size.width(), size.height(), 100);
    }
    return {};
}

// The combinations that matter: every coding with every sampling, with every other colour, and
// at every size, each over every content.
std::vector<Case> cases() {
    const struct {
        const char* label;
        Content content;
    } contents[] = {{"OneColour", Content::OneColour},
                    {"Gradient", Content::Gradient},
                    {"Noise", Content::Noise}};
    std::vector<Case> all;
    const auto add = [&all, &contents](const Coding& coding, const Kind& kind, const Size& size) {
        for (const auto& content : contents) {
            JpegOptions options = coding.options;
            options.colour = kind.colour;
            options.sampling = kind.sampling;
            all.push_back({std::string(coding.label) + "_" + kind.label + "_" + size.label + "_" +
                               content.label,
                           options, size.size, content.content});
        }
    };
    const Kind colour420{"420", Colour::Rgb, Sampling::S420};
    for (const Coding& coding : Codings) {
        for (const Kind& kind : Samplings) {
            add(coding, kind, Odd);
        }
        for (const Kind& kind : OtherColours) {
            add(coding, kind, Odd);
        }
        add(coding, colour420, OnePixel);
        add(coding, colour420, Large);
    }
    return all;
}

// libjpeg's picture of a CMYK file made RGB, as the loader shows an untagged one: each ink, as
// Adobe stores it (255 = none), times the black's.
QImage referenceOfCmyk(const std::string& jpeg, int numerator = 8) {
    QImage image = picturetest::libjpegDecodeCmyk(jpeg, numerator);
    for (int y = 0; y < image.height(); ++y) {
        auto* pixel = reinterpret_cast<uchar*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            const int k = pixel[3];
            const QRgb rgb = qRgb((pixel[0] * k + 127) / 255, (pixel[1] * k + 127) / 255,
                                  (pixel[2] * k + 127) / 255);
            std::memcpy(pixel, &rgb, sizeof rgb);
        }
    }
    return image;
}

class ReferenceDecoderTest : public testing::TestWithParam<Case> {};

TEST_P(ReferenceDecoderTest, ShowsWhatLibjpegDecodes) {
    const Case& c = GetParam();
    const std::string jpeg = testsupport::encodeJpeg(picture(c.content, c.size), c.options);
    const bool cmyk = c.options.colour == Colour::Cmyk || c.options.colour == Colour::Ycck;
    TempFolder folder;
    const std::string path = folder.write("picture.jpg", jpeg);

    const host::Picture natural = loadNatural(path);
    const QImage reference = cmyk ? referenceOfCmyk(jpeg) : picturetest::libjpegDecode(jpeg);
    ASSERT_EQ(natural.image.size(), reference.size());
    EXPECT_EQ(testsupport::maxChannelDifference(natural.image, reference), 0);

    // Shown on a screen, a large one is reduced while it is decoded, as libjpeg's own picture at
    // the same scale is when scaled smoothly.
    if (c.size == Large.size && !cmyk) {
        const QSize drawn(1417, 1063);
        const host::Picture shown = loadAt(path, drawn);
        const QImage scaled =
            picturetest::libjpegDecode(jpeg, host::jpegScaleNumerator(c.size, drawn))
                .scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(testsupport::maxChannelDifference(shown.image, scaled), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ReferenceDecoderTest, testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.label; });

// What libjpeg itself decodes of `jpeg` (of `colour`) at `numerator`/8.
QImage referenceAt(const std::string& jpeg, Colour colour, int numerator) {
    const bool cmyk = colour == Colour::Cmyk || colour == Colour::Ycck;
    return cmyk ? referenceOfCmyk(jpeg, numerator) : picturetest::libjpegDecode(jpeg, numerator);
}

// Loads `path` to be drawn at the size libjpeg decodes a picture of `stored` at `numerator`/8,
// which the loader decodes it at; a null image for the placard.
QImage shownAtScale(const std::string& path, QSize stored, int numerator) {
    try {
        return loadAt(path, host::jpegScaledSize(stored, numerator)).image;
    } catch (const host::PictureLoadError&) {
        return {};
    }
}

// Expects what the loader shows of `jpeg` (of `colour`, stored at `stored`) at every scale from
// 1/8 to 8/8 to be libjpeg's picture at that scale.
void expectLibjpegsAtEveryScale(const TempFolder& folder, const std::string& jpeg, QSize stored,
                                Colour colour, const std::string& what) {
    const std::string path = folder.write("scaled.jpg", jpeg);
    for (int numerator = 1; numerator <= 8; ++numerator) {
        const QImage shown = shownAtScale(path, stored, numerator);
        const QImage reference = referenceAt(jpeg, colour, numerator);
        ASSERT_EQ(shown.size(), reference.size()) << what << " at " << numerator << "/8";
        EXPECT_EQ(testsupport::maxChannelDifference(shown, reference), 0)
            << what << " at " << numerator << "/8";
    }
}

// A file of several scans (progressive, or sequential in separate scans) decoded at a reduced
// scale keeps only the coefficients the scaled inverse DCT reads; at 1/8 a component's
// progressive AC scans are not even decoded. The pixels are libjpeg's at the same scale all the
// same.
class EveryScaleTest : public testing::TestWithParam<Case> {};

TEST_P(EveryScaleTest, ShowsWhatLibjpegDecodesAtThatScale) {
    const Case& c = GetParam();
    const std::string jpeg = testsupport::encodeJpeg(picture(c.content, c.size), c.options);
    TempFolder folder;
    expectLibjpegsAtEveryScale(folder, jpeg, c.size, c.options.colour, c.label);
}

std::vector<Case> casesOfSeveralScans() {
    std::vector<Case> several;
    for (const Case& c : cases()) {
        if (c.options.progressive || c.options.separateScans) {
            several.push_back(c);
        }
    }
    return several;
}

INSTANTIATE_TEST_SUITE_P(Table, EveryScaleTest, testing::ValuesIn(casesOfSeveralScans()),
                         [](const auto& row) { return row.param.label; });

// Padding between the scans changes nothing of that either.
TEST(EveryScaleTest, PaddedFilesShowWhatLibjpegDecodes) {
    const std::string paddings[] = {
        testsupport::jpegSegment(0xFE, std::string(3000, 'c')),
        testsupport::jpegSegment(0xEF, std::string(3000, 'a')),
        std::string(3000, '\xFF'),
        std::string(3000, '\x55'),
    };
    const QSize size(83, 61);
    TempFolder folder;
    for (const JpegOptions& options :
         {JpegOptions{.progressive = true}, JpegOptions{.progressive = true, .arithmetic = true}}) {
        const std::string jpeg = testsupport::encodeJpeg(
            testsupport::photoLikeImage(size.width(), size.height(), 30), options);
        for (std::size_t k = 0; k < std::size(paddings); ++k) {
            expectLibjpegsAtEveryScale(
                folder, testsupport::withBeforeEachScan(jpeg, paddings[k]), size, Colour::Rgb,
                "padding " + std::to_string(k) + (options.arithmetic ? ", arithmetic" : ""));
        }
    }
}

// Every one-colour arithmetic-coded picture shows: libjpeg's decoder reads such a file to its end
// within the first row of blocks and decodes the rest from the zeros the encoder left out.
TEST(OneColourArithmeticTest, EverySizeShowsWhatLibjpegDecodes) {
    TempFolder folder;
    for (const int side : {1, 2, 7, 8, 9, 15, 16, 17, 100, 333, 1000, 2000}) {
        for (const Sampling sampling : {Sampling::S420, Sampling::S444}) {
            const std::string jpeg =
                testsupport::encodeJpeg(testsupport::solidImage(side, side, QColor(30, 160, 90)),
                                        {.arithmetic = true, .sampling = sampling});
            const QImage reference = picturetest::libjpegDecode(jpeg);
            const host::Picture shown = loadNatural(folder.write("one.jpg", jpeg));
            ASSERT_EQ(shown.image.size(), reference.size()) << side;
            EXPECT_EQ(testsupport::maxChannelDifference(shown.image, reference), 0) << side;
        }
    }
}

// One of a size whose reference would not fit in memory shows its one colour everywhere.
TEST(OneColourArithmeticTest, AHugeOneShowsItsColour) {
    const QColor colour(30, 160, 90);
    const std::string jpeg =
        testsupport::encodeJpegRows({12000, 12000},
                                    [&colour](int, uchar* rgb) {
                                        for (int x = 0; x < 12000; ++x) {
                                            rgb[3 * x] = static_cast<uchar>(colour.red());
                                            rgb[3 * x + 1] = static_cast<uchar>(colour.green());
                                            rgb[3 * x + 2] = static_cast<uchar>(colour.blue());
                                        }
                                    },
                                    {.arithmetic = true});
    TempFolder folder;
    const host::Picture shown = loadAt(folder.write("huge.jpg", jpeg), QSize(1063, 1063));
    ASSERT_EQ(shown.image.size(), QSize(1063, 1063));
    for (const QPoint at : {QPoint(0, 0), QPoint(531, 531), QPoint(1062, 1062), QPoint(1062, 0)}) {
        EXPECT_LE(testsupport::channelDistance(shown.image, at, colour), 3)
            << at.x() << "," << at.y();
    }
}

// Cut files.

struct CutSample {
    const char* label;
    JpegOptions options;
};

void PrintTo(const CutSample& c, std::ostream* out) {
    *out << c.label;
}

const CutSample SingleScanSamples[] = {
    {"Baseline", {}},
    {"Grey", {.colour = Colour::Gray}},
    {"RestartEveryRow", {.restartRows = 1}},
    {"Arithmetic", {.arithmetic = true}},
};

const CutSample MultiScanSamples[] = {
    {"Progressive", {.progressive = true}},
    {"ArithmeticProgressive", {.progressive = true, .arithmetic = true}},
    {"SeparateScans", {.separateScans = true}},
};

QImage cutSource() {
    return testsupport::photoLikeImage(96, 64, 20);
}

// Loads `bytes` at its natural size; a null image for the placard.
QImage shownOf(const TempFolder& folder, const std::string& bytes) {
    try {
        return loadNatural(folder.write("cut.jpg", bytes)).image;
    } catch (const host::PictureLoadError&) {
        return {};
    }
}

// The cut points of `whole` worth trying: every few bytes, and every byte from the end of the
// first scan's data on where the file is outside entropy-coded data (tables, markers, scan
// headers) or near a boundary of it.
std::vector<std::size_t> cutPoints(const std::string& whole) {
    std::vector<std::size_t> points;
    for (std::size_t length = 0; length < whole.size(); length += 5) {
        points.push_back(length);
    }
    for (const testsupport::JpegMarker& marker : testsupport::jpegMarkers(whole)) {
        for (std::size_t at = marker.begin; at <= std::min(marker.end + 2, whole.size()); ++at) {
            points.push_back(at);
        }
        if (marker.dataEnd > marker.end) {
            for (std::size_t at = marker.dataEnd - std::min<std::size_t>(marker.dataEnd, 3);
                 at < marker.dataEnd; ++at) {
                points.push_back(at);
            }
        }
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

std::vector<testsupport::JpegMarker>::const_iterator
firstScanIn(const std::vector<testsupport::JpegMarker>& markers) {
    return std::find_if(markers.begin(), markers.end(),
                        [](const auto& m) { return m.code == 0xDA; });
}

class SingleScanCutTest : public testing::TestWithParam<CutSample> {};
class MultiScanCutTest : public testing::TestWithParam<CutSample> {};

// A single-scan file shows exactly libjpeg's picture of the cut file where libjpeg fills the
// rest itself (Huffman coding); an arithmetic-coded one shows the whole file's rows down to the
// row where the cut is, then mid grey, where libjpeg would go on making rows up. Cut within its
// first row of blocks, nothing of it is whole: the placard.
TEST_P(SingleScanCutTest, ShowsTheWholeRows) {
    const JpegOptions& options = GetParam().options;
    const std::string whole = testsupport::encodeJpeg(cutSource(), options);
    const std::vector<std::size_t> rowEnds = picturetest::libjpegRowEnds(whole);
    const QImage complete = picturetest::libjpegDecode(whole);
    const int rowsPerBlockRow = complete.height() / static_cast<int>(rowEnds.size());
    // The bytes a decoder may read ahead of the blocks it has decoded.
    const std::size_t slack = options.arithmetic ? 4 : 8;
    TempFolder folder;
    for (const std::size_t length : cutPoints(whole)) {
        const std::string cut = whole.substr(0, length);
        const QImage shown = shownOf(folder, cut);
        const auto wholeRows = static_cast<int>(
            std::upper_bound(rowEnds.begin(), rowEnds.end(), length - std::min(length, slack)) -
            rowEnds.begin());
        if (length + slack < rowEnds[0]) {
            EXPECT_TRUE(shown.isNull()) << "cut at " << length;
        }
        if (length >= rowEnds[0] + slack || length == whole.size()) {
            ASSERT_FALSE(shown.isNull()) << "cut at " << length;
        }
        if (shown.isNull()) {
            continue;
        }
        ASSERT_EQ(shown.size(), complete.size());
        if (!options.arithmetic) {
            EXPECT_EQ(testsupport::maxChannelDifference(shown, picturetest::libjpegDecode(cut)), 0)
                << "cut at " << length;
            continue;
        }
        // The rows above the one the data reached are the whole file's; a row of blocks more
        // below it, the picture is grey.
        const int top = std::max(0, (wholeRows - 1) * rowsPerBlockRow);
        if (top > 0) {
            EXPECT_EQ(testsupport::maxChannelDifference(shown.copy(0, 0, shown.width(), top),
                                                        complete.copy(0, 0, shown.width(), top)),
                      0)
                << "cut at " << length;
        }
        // The decoder may have met the cut a row or two below the last row wholly before it.
        if ((wholeRows + 4) * rowsPerBlockRow < shown.height()) {
            EXPECT_LE(
                testsupport::channelDistance(shown, {0, shown.height() - 1}, QColor(128, 128, 128)),
                1)
                << "cut at " << length;
        }
    }
}

// A file of several scans shows once its first scan is whole. Cut inside a later scan's data, it
// shows what libjpeg decodes of it (Huffman coding); cut anywhere outside entropy-coded data (a
// table, a marker, a scan header), exactly what libjpeg decodes of the file up to the last whole
// segment before the cut.
TEST_P(MultiScanCutTest, ShowsTheWholeScans) {
    const JpegOptions& options = GetParam().options;
    const std::string whole = testsupport::encodeJpeg(cutSource(), options);
    const std::vector<testsupport::JpegMarker> markers = testsupport::jpegMarkers(whole);
    const auto firstScan = firstScanIn(markers);
    ASSERT_NE(firstScan, markers.end());
    TempFolder folder;
    for (const std::size_t length : cutPoints(whole)) {
        const QImage shown = shownOf(folder, whole.substr(0, length));
        if (length + 2 < firstScan->dataEnd) {
            EXPECT_TRUE(shown.isNull()) << "cut at " << length;
            continue;
        }
        // Ending right where the data does, without a marker (or with no more of it than its
        // 0xFF), an arithmetic-coded file counts as cut there.
        if (length < firstScan->dataEnd ||
            (options.arithmetic && length <= firstScan->dataEnd + 1)) {
            continue;
        }
        ASSERT_FALSE(shown.isNull()) << "cut at " << length;
        // The marker segment the cut falls in, or the scan whose data it cuts.
        const auto within = std::find_if(markers.begin(), markers.end(), [length](const auto& m) {
            return m.begin < length && length < m.dataEnd;
        });
        const bool rightAfterData =
            std::any_of(markers.begin(), markers.end(), [length](const auto& m) {
                return m.code == 0xDA && (length == m.dataEnd || length == m.dataEnd + 1);
            });
        if (options.arithmetic && rightAfterData) {
            continue;
        }
        if (within == markers.end() || length < within->end) {
            const std::size_t prefix = within == markers.end() ? length : within->begin;
            EXPECT_EQ(testsupport::maxChannelDifference(
                          shown, picturetest::libjpegDecode(whole.substr(0, prefix))),
                      0)
                << "cut at " << length;
        } else if (!options.arithmetic) {
            EXPECT_EQ(testsupport::maxChannelDifference(
                          shown, picturetest::libjpegDecode(whole.substr(0, length))),
                      0)
                << "cut at " << length;
        }
    }
}

// Cut anywhere after its first scan, a file of several scans shows at every reduced scale what
// libjpeg decodes of it at that scale: Huffman-coded, wherever the cut is (block smoothing of
// the scans it has not got whole included); arithmetic-coded, cut outside entropy-coded data.
TEST_P(MultiScanCutTest, ShowsWhatLibjpegDecodesAtEveryScale) {
    const JpegOptions& options = GetParam().options;
    const std::string whole = testsupport::encodeJpeg(cutSource(), options);
    const std::vector<testsupport::JpegMarker> markers = testsupport::jpegMarkers(whole);
    const auto firstScan = firstScanIn(markers);
    ASSERT_NE(firstScan, markers.end());
    std::vector<std::size_t> points;
    for (std::size_t length = firstScan->dataEnd + 2; length < whole.size(); length += 23) {
        points.push_back(length);
    }
    for (const testsupport::JpegMarker& marker : markers) {
        if (marker.begin > firstScan->dataEnd) {
            points.push_back(marker.begin);
            points.push_back(marker.begin + (marker.dataEnd - marker.begin) / 2);
        }
    }
    TempFolder folder;
    for (const std::size_t length : points) {
        const bool insideData =
            std::any_of(markers.begin(), markers.end(), [length](const auto& m) {
                return m.code == 0xDA && m.end <= length && length <= m.dataEnd + 1;
            });
        if (options.arithmetic && insideData) {
            continue;
        }
        // Cut inside a marker segment, the file ends before it.
        const auto segment = std::find_if(markers.begin(), markers.end(), [length](const auto& m) {
            return m.begin < length && length < m.end;
        });
        const std::string reference =
            whole.substr(0, segment == markers.end() ? length : segment->begin);
        const std::string path = folder.write("cut.jpg", whole.substr(0, length));
        for (int numerator = 1; numerator < 8; ++numerator) {
            const QImage shown = shownAtScale(path, cutSource().size(), numerator);
            ASSERT_FALSE(shown.isNull()) << "cut at " << length << ", " << numerator << "/8";
            EXPECT_EQ(testsupport::maxChannelDifference(
                          shown, picturetest::libjpegDecode(reference, numerator)),
                      0)
                << "cut at " << length << ", " << numerator << "/8";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SingleScanCutTest, testing::ValuesIn(SingleScanSamples),
                         [](const auto& row) { return std::string(row.param.label); });
INSTANTIATE_TEST_SUITE_P(Files, MultiScanCutTest, testing::ValuesIn(MultiScanSamples),
                         [](const auto& row) { return std::string(row.param.label); });

} // namespace
