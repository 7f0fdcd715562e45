// Padding buys no work: comment and APPn segments, fill bytes and garbage between the scans of a
// file leave what the loader makes of it exactly as it was, for every coding whose work it
// bounds by the bytes of scan data read: a picture shows the same, and a file refused for the
// work or memory it asks is refused for the same reason, however much padding it carries.
#include "tests/support/pictures/Loading.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/HostileJpegs.h"
#include "tests/support/pictures/ImageCompare.h"
#include "tests/support/pictures/JpegBytes.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using testsupport::JpegOptions;

// What the loader made of a file: its picture, or the placard and why.
struct Outcome {
    QImage image;
    std::string refusal;
};

Outcome outcomeOf(const std::string& jpeg, QSize drawn) {
    testsupport::TempFolder folder;
    try {
        return {picturetest::loadAt(folder.write("padded.jpg", jpeg), drawn).image, {}};
    } catch (const host::PictureLoadError& error) {
        return {{}, error.what()};
    }
}

// A file whose work the loader bounds, and the sizes it is drawn at: the size it is fitted to on
// a screen, or one that makes the loader decode every one of its scans (at 2/8 of its size and
// more).
struct Base {
    const char* label;
    std::function<std::string()> make;
    std::vector<QSize> drawn;
};

QSize fittedTo1280x800(QSize natural) {
    return natural.scaled(1280, 800, Qt::KeepAspectRatio).boundedTo(natural);
}

// A size to draw a picture of `natural` at that the loader decodes at 2/8 of `natural` for.
QSize atAQuarter(QSize natural) {
    return {natural.width() / 8 + 1, 1};
}

const std::vector<Base>& bases() {
    static const std::vector<Base> all = {
        {"ProgressivePhoto",
         [] {
             return testsupport::encodeJpeg(testsupport::photoLikeImage(320, 240),
                                            {.progressive = true});
         },
         {{320, 240}, {100, 75}}},
        {"ArithmeticProgressivePhoto",
         [] {
             return testsupport::encodeJpeg(testsupport::photoLikeImage(320, 240),
                                            {.progressive = true, .arithmetic = true});
         },
         {{320, 240}, atAQuarter({320, 240})}},
        // Refused: a hundred passes over 4000x4000 pixels of blocks for a few bytes each.
        {"FlatRefinement4000",
         [] { return testsupport::flatRepeatedRefinement({4000, 4000}, false, 100, 0); },
         {atAQuarter({4000, 4000})}},
        // Refused: a pass over 40000x4000 blocks per scan, for none of its bytes.
        {"FlatArithmetic40000Columns",
         [] { return testsupport::flatRepeatedRefinement({40000, 4000}, true, 0, 0); },
         {fittedTo1280x800({40000, 4000}), atAQuarter({40000, 4000})}},
        {"ArithmeticProgressiveStripClaim",
         [] { return testsupport::arithmeticProgressiveStripClaim(); },
         {fittedTo1280x800({65500, 20000})}},
        {"ScanBomb",
         [] { return testsupport::scanBomb(60, false); },
         {fittedTo1280x800({11000, 11000}), atAQuarter({11000, 11000})}},
        {"ArithmeticClaim",
         [] {
             return testsupport::arithmeticClaim(JpegOptions::Colour::Rgb,
                                                 JpegOptions::Sampling::S444);
         },
         {fittedTo1280x800({65500, 65500})}},
    };
    return all;
}

const std::string& baseFile(const Base& base) {
    static std::map<std::string, std::string> made;
    auto found = made.find(base.label);
    if (found == made.end()) {
        found = made.emplace(base.label, base.make()).first;
    }
    return found->second;
}

struct Padding {
    const char* label;
    std::function<std::string(const std::string&)> pad;
};

constexpr std::size_t PaddingBytes = 16 * 1024;

const Padding Paddings[] = {
    {"CommentBeforeEachScan",
     [](const std::string& jpeg) {
         return testsupport::withBeforeEachScan(
             jpeg, testsupport::jpegSegment(0xFE, std::string(PaddingBytes, 'c')));
     }},
    {"AppSegmentBeforeEachScan",
     [](const std::string& jpeg) {
         return testsupport::withBeforeEachScan(
             jpeg, testsupport::jpegSegment(0xEF, std::string(PaddingBytes, 'a')));
     }},
    {"FillBytesBeforeEachScan",
     [](const std::string& jpeg) {
         return testsupport::withBeforeEachScan(jpeg, std::string(PaddingBytes, '\xFF'));
     }},
    // As much as a large profile or XMP block takes, before any data.
    {"SegmentsBeforeTheFirstScan",
     [](const std::string& jpeg) {
         std::string segments;
         for (int k = 0; k < 64; ++k) {
             segments += testsupport::jpegSegment(0xEF, std::string(PaddingBytes, 'x'));
         }
         return testsupport::withBeforeScan(jpeg, 0, segments);
     }},
    // After each scan's data, where the decoder is done: skipped, not decoded.
    {"GarbageBeforeEachScan",
     [](const std::string& jpeg) {
         return testsupport::withBeforeEachScan(jpeg, std::string(PaddingBytes, '\x55'));
     }},
};

struct Case {
    std::string label;
    const Base* base;
    const Padding* padding;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const Base& base : bases()) {
        for (const Padding& padding : Paddings) {
            all.push_back({std::string(base.label) + "_" + padding.label, &base, &padding});
        }
    }
    return all;
}

void expectSameOutcome(const std::string& plain, const std::string& padded, QSize drawn) {
    const Outcome expected = outcomeOf(plain, drawn);
    const Outcome got = outcomeOf(padded, drawn);
    EXPECT_EQ(got.refusal, expected.refusal)
        << "drawn at " << drawn.width() << "x" << drawn.height();
    ASSERT_EQ(got.image.size(), expected.image.size());
    if (!expected.image.isNull()) {
        EXPECT_EQ(testsupport::maxChannelDifference(got.image, expected.image), 0);
    }
}

class PaddingTest : public testing::TestWithParam<Case> {};

TEST_P(PaddingTest, ChangesNothing) {
    const Case& c = GetParam();
    const std::string& plain = baseFile(*c.base);
    const std::string padded = c.padding->pad(plain);
    for (const QSize drawn : c.base->drawn) {
        expectSameOutcome(plain, padded, drawn);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PaddingTest, testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.label; });

// The files of the report: a flat 8000x8000 grey progressive picture whose last refinement scan is
// repeated 1200 times, each repeat after a comment of 700 bytes, and its arithmetic-coded variant
// 40000 columns wide; they make the loader do what the same files without the comments do.
TEST(PaddingTest, RepeatedRefinementsBehindCommentsCostWhatTheyHold) {
    struct Pair {
        QSize size;
        bool arithmetic;
        int repeats;
    };
    for (const Pair pair : {Pair{{8000, 8000}, false, 1200}, Pair{{40000, 40000}, true, 600}}) {
        const std::string plain =
            testsupport::flatRepeatedRefinement(pair.size, pair.arithmetic, pair.repeats, 0);
        const std::string commented =
            testsupport::flatRepeatedRefinement(pair.size, pair.arithmetic, pair.repeats, 700);
        for (const QSize drawn : {fittedTo1280x800(pair.size), atAQuarter(pair.size)}) {
            expectSameOutcome(plain, commented, drawn);
        }
    }
}

} // namespace
