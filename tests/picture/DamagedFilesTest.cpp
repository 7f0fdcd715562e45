// Whatever a file's bytes, loading it either gives a picture or fails with PictureLoadError:
// no crash, no other exception, no hang. Run under the sanitizers, these also catch reads and
// writes out of bounds.
#include "tests/support/pictures/Loading.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/JpegBytes.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace {

using testsupport::TempFolder;

struct Sample {
    const char* label;
    std::function<std::string()> bytes;
};

void PrintTo(const Sample& s, std::ostream* out) {
    *out << s.label;
}

QImage picture() {
    return testsupport::photoLikeImage(24, 17, 30);
}

const Sample Samples[] = {
    {"Jpeg", [] { return testsupport::encodeJpeg(picture(), {.exifOrientation = 6}); }},
    {"ProgressiveJpeg", [] { return testsupport::encodeJpeg(picture(), {.progressive = true}); }},
    {"ArithmeticJpeg", [] { return testsupport::encodeJpeg(picture(), {.arithmetic = true}); }},
    {"CmykJpeg",
     [] {
         return testsupport::encodeJpeg(picture(),
                                        {.colour = testsupport::JpegOptions::Colour::Ycck});
     }},
    {"Bmp24", [] { return testsupport::encodeBmp(picture(), 24); }},
    {"Bmp4",
     [] {
         return testsupport::encodeBmp(
             testsupport::quadrantImage(24, 17, Qt::red, Qt::green, Qt::blue, Qt::white), 4);
     }},
    {"Gif", [] { return testsupport::encodeGif({picture(), picture().mirrored()}); }},
};

// Loads `bytes` as a file; true when it gave a picture of the draw size, false when it failed
// as it should.
bool loads(const TempFolder& folder, const std::string& bytes) {
    const std::string path = folder.write("sample", bytes);
    try {
        return picturetest::loadAt(path, QSize(30, 20)).image.size() == QSize(30, 20);
    } catch (const host::PictureLoadError&) {
        return false;
    }
}

class DamagedFileTest : public testing::TestWithParam<Sample> {};

TEST_P(DamagedFileTest, EveryCutOffPrefixLoadsOrFailsCleanly) {
    const std::string whole = GetParam().bytes();
    TempFolder folder;
    for (std::size_t length = 0; length < whole.size(); ++length) {
        EXPECT_NO_THROW(loads(folder, whole.substr(0, length))) << "cut at " << length;
    }
    EXPECT_TRUE(loads(folder, whole));
}

TEST_P(DamagedFileTest, CorruptedBytesLoadOrFailCleanly) {
    const std::string whole = GetParam().bytes();
    TempFolder folder;
    std::mt19937 random(11);
    for (int trial = 0; trial < 400; ++trial) {
        std::string damaged = whole;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) {
            damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
        }
        EXPECT_NO_THROW(loads(folder, damaged)) << "trial " << trial;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, DamagedFileTest, testing::ValuesIn(Samples),
                         [](const auto& row) { return std::string(row.param.label); });

// A JPEG cut off anywhere after its first row of blocks shows a picture; cut off anywhere
// before, nothing of it is whole and it fails. With a restart marker after every row of blocks,
// the first marker is where the first row's data ends (the byte before it may hold only the
// bits that pad the row to whole bytes).
TEST(CutOffJpegTest, LoadsExactlyWhenItsFirstRowOfBlocksIsWhole) {
    const std::string whole = testsupport::encodeJpeg(picture(), {.restartRows = 1});
    const std::size_t firstRestart =
        whole.find("\xFF\xD0", testsupport::firstScanDataOffset(whole));
    ASSERT_NE(firstRestart, std::string::npos);
    TempFolder folder;
    for (std::size_t length = 0; length < whole.size(); ++length) {
        if (length + 1 == firstRestart) {
            continue;
        }
        EXPECT_EQ(loads(folder, whole.substr(0, length)), length >= firstRestart)
            << "cut at " << length;
    }
}

} // namespace
