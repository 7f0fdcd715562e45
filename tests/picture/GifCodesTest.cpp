// The loader's own LZW decoder against giflib's DGifGetLine, fed the same data blocks: every row
// it gives is giflib's, and it gives as many rows as giflib does, except where giflib met a code
// its table did not hold yet and made the rest of the frame up. The files: the project's GIF
// kinds, sizes and contents, the hostile folder's GIFs, pictures of long runs (long strings,
// codes that name the string they make, tables filled up), code streams of random codes at every
// code size, and the files of a folder named by LK_GIF_CORPUS (the picture fuzzers' corpus),
// where given. The pixels asked for come out the same whatever is skipped around them.
#include "host/picture/gif/GifCodes.h"

#include "tests/picture/BmpGifPictures.h"
#include "tests/support/hostile/Corpus.h"
#include "tests/support/pictures/GifRuns.h"
#include "tests/support/pictures/LargePictures.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using picturetest::Content;

// A file's bytes as giflib reads them. Past the end a length byte reads as the 0 that ends a
// frame's data (as the loader gives it), so that giflib does not fail a file cut right after its
// last pixels when it looks for the end of the data.
struct MemoryInput {
    const std::string& bytes;
    std::size_t at = 0;
    int lastByte = -1;

    static int read(GifFileType* gif, GifByteType* out, int count) {
        auto& input = *static_cast<MemoryInput*>(gif->UserData);
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(count), input.bytes.size() - input.at);
        std::memcpy(out, input.bytes.data() + input.at, n);
        input.at += n;
        if (n == 0 && count == 1) {
            out[0] = 0;
            return 1;
        }
        if (count == 1) {
            input.lastByte = out[0];
        }
        return static_cast<int>(n);
    }
};

using Gif = std::unique_ptr<GifFileType, void (*)(GifFileType*)>;

void closeGif(GifFileType* gif) {
    DGifCloseFile(gif, nullptr);
}

// giflib reading `input` up to its first frame's data; null where it cannot.
Gif openAtFirstFrame(MemoryInput& input) {
    int error = 0;
    Gif gif(DGifOpen(&input, &MemoryInput::read, &error), closeGif);
    for (; gif;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK || type == TERMINATE_RECORD_TYPE) {
            break;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) != GIF_OK || gif->Image.Width <= 0 ||
                gif->Image.Height <= 0) {
                break;
            }
            return gif;
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) {
            break;
        }
        while (block != nullptr && DGifGetExtensionNext(gif.get(), &block) == GIF_OK) {
        }
        if (block != nullptr) {
            break;
        }
    }
    return {nullptr, closeGif};
}

using Rows = std::vector<std::vector<uchar>>;

// giflib's whole rows of the first frame, in the order the file stores them.
Rows giflibRows(const std::string& bytes) {
    MemoryInput input{bytes};
    const Gif gif = openAtFirstFrame(input);
    Rows rows;
    if (gif) {
        std::vector<uchar> row(static_cast<std::size_t>(gif->Image.Width));
        for (int y = 0; y < gif->Image.Height; ++y) {
            if (DGifGetLine(gif.get(), row.data(), gif->Image.Width) != GIF_OK) {
                break;
            }
            rows.push_back(row);
        }
    }
    return rows;
}

// The decoder fed the first frame's data blocks as giflib reads them.
class OwnDecoder {
  public:
    explicit OwnDecoder(const std::string& bytes) : input_{bytes}, gif_(openAtFirstFrame(input_)) {
        if (!gif_) {
            return;
        }
        int minCodeSize = 0;
        if (DGifGetCode(gif_.get(), &minCodeSize, &first_) != GIF_OK) {
            first_ = nullptr;
        }
        codes_.emplace(minCodeSize, [this] { return nextBlock(); });
    }

    bool opened() const { return codes_.has_value(); }
    int width() const { return gif_->Image.Width; }
    int height() const { return gif_->Image.Height; }

    // The pixels from `from` to `to` of the next row, or nothing where the codes end first; a row
    // of one index reported as such must leave `out` as it was.
    std::optional<std::vector<uchar>> row(int from, int to) {
        constexpr uchar Untouched = 0xA5;
        std::vector<uchar> out(static_cast<std::size_t>(to - from), Untouched);
        const host::GifCodes::Pixels pixels =
            codes_->decode(static_cast<std::uint64_t>(width()), static_cast<std::uint64_t>(from),
                           static_cast<std::uint64_t>(to), out.data());
        if (!pixels.whole) {
            return std::nullopt;
        }
        if (pixels.sameIndex >= 0) {
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uchar p) { return p == Untouched; }))
                << "a row of one index was written";
            std::fill(out.begin(), out.end(), static_cast<uchar>(pixels.sameIndex));
        }
        return out;
    }

    bool skipRows(int rows) {
        return codes_
            ->decode(static_cast<std::uint64_t>(width()) * static_cast<unsigned>(rows), 0, 0,
                     nullptr)
            .whole;
    }

  private:
    std::span<const uchar> nextBlock() {
        GifByteType* block = nullptr;
        if (!started_) {
            started_ = true;
            block = first_;
        } else if (!ended_ && DGifGetCodeNext(gif_.get(), &block) != GIF_OK) {
            block = nullptr;
        }
        if (block == nullptr) {
            ended_ = true;
            return {};
        }
        return {block + 1, block[0]};
    }

    MemoryInput input_;
    Gif gif_;
    GifByteType* first_ = nullptr;
    bool started_ = false, ended_ = false;
    std::optional<host::GifCodes> codes_;
};

Rows ownRows(const std::string& bytes) {
    OwnDecoder decoder(bytes);
    Rows rows;
    for (int y = 0; decoder.opened() && y < decoder.height(); ++y) {
        std::optional<std::vector<uchar>> row = decoder.row(0, decoder.width());
        if (!row) {
            break;
        }
        rows.push_back(std::move(*row));
    }
    return rows;
}

// Whether the frame's codes, as giflib reads them (DGifGetLZCodes), hold one that names neither
// a string of the table nor the string that it makes itself.
bool holdsACodeBeyondTheTable(const std::string& bytes) {
    MemoryInput input{bytes};
    const Gif gif = openAtFirstFrame(input);
    if (!gif) {
        return false;
    }
    // The last byte giflib read is the frame's code size.
    const int clear = 1 << input.lastByte;
    int tableEnd = clear + 2;
    int last = -1;
    for (int code = 0; DGifGetLZCodes(gif.get(), &code) == GIF_OK && code >= 0;) {
        if (code == clear) {
            tableEnd = clear + 2;
            last = -1;
            continue;
        }
        if (code > clear && code >= tableEnd && !(code == tableEnd && last >= 0)) {
            return true;
        }
        if (last >= 0 && tableEnd < 4096) {
            ++tableEnd;
        }
        last = code;
    }
    return false;
}

// Whether the rows ended before giflib's, at a code beyond the table.
bool expectGiflibsRows(const std::string& bytes, const std::string& what) {
    const Rows expected = giflibRows(bytes);
    const Rows got = ownRows(bytes);
    EXPECT_LE(got.size(), expected.size()) << what << ": more rows than giflib gives";
    for (std::size_t y = 0; y < std::min(got.size(), expected.size()); ++y) {
        if (got[y] != expected[y]) {
            ADD_FAILURE() << what << ": stored row " << y;
            return false;
        }
    }
    if (got.size() < expected.size()) {
        EXPECT_TRUE(holdsACodeBeyondTheTable(bytes))
            << what << ": " << got.size() << " rows of giflib's " << expected.size();
        return true;
    }
    return false;
}

struct NamedFile {
    std::string what;
    std::string bytes;
};

// Runs of random lengths and indexes, going on across the rows.
std::string randomRuns(QSize frame, bool interlaced, unsigned seed) {
    std::mt19937 random(seed);
    return testsupport::encodeGifRuns(
        {.screen = frame,
         .frame = QRect(QPoint(0, 0), frame),
         .interlaced = interlaced,
         .palette = testsupport::bandColours(),
         .runsOf = [&random, frame](int) {
             std::vector<testsupport::Run> runs;
             for (int x = 0; x < frame.width();) {
                 const int length = std::min(
                     frame.width() - x,
                     static_cast<int>(random() % 3 == 0 ? random() % 9 : random() % 9000) + 1);
                 runs.push_back({static_cast<std::uint8_t>(random() % 3), length});
                 x += length;
             }
             return runs;
         }});
}

// Codes a table holds (or the one each makes), chosen at random, with a clear code now and then
// and none for long stretches, so that the table fills up; then the end code.
std::vector<int> randomSoundCodes(int minCodeSize, int count, unsigned seed) {
    std::mt19937 random(seed);
    const int clear = 1 << minCodeSize;
    std::vector<int> codes = {clear};
    int tableEnd = clear + 2;
    int last = -1;
    for (int k = 0; k < count; ++k) {
        if (k % 6000 == 5000) {
            codes.push_back(clear);
            tableEnd = clear + 2;
            last = -1;
            continue;
        }
        int code = static_cast<int>(random() % static_cast<unsigned>(clear));
        if (last >= 0 && tableEnd < 4096 && random() % 8 == 0) {
            code = tableEnd;
        } else if (last >= 0 && random() % 2 == 0) {
            code = clear + 2 +
                   static_cast<int>(random() % static_cast<unsigned>(tableEnd - clear - 1));
            code = std::min(code, std::min(tableEnd - 1, 4095));
        }
        codes.push_back(code);
        if (last >= 0 && tableEnd < 4096) {
            ++tableEnd;
        }
        last = code;
    }
    codes.push_back(clear + 1);
    return codes;
}

std::vector<NamedFile> gifFiles() {
    std::vector<NamedFile> files;
    const std::pair<const char*, testsupport::GifOptions> kinds[] = {
        {"plain", {}},
        {"interlaced", {.interlaced = true}},
        {"transparent", {.transparentIndex = 2}},
        {"on a larger screen", {.screen = QSize(120, 80), .frameOffset = QPoint(5, 3)}},
    };
    for (const auto& [kind, options] : kinds) {
        for (const QSize size : {QSize(1, 1), QSize(37, 23), QSize(97, 61), QSize(300, 2)}) {
            for (const Content content : {Content::OneColour, Content::Gradient, Content::Noise}) {
                files.push_back({std::string(kind) + " " + std::to_string(size.width()) + "x" +
                                     std::to_string(size.height()) + " content " +
                                     std::to_string(static_cast<int>(content)),
                                 testsupport::encodeGif({picturetest::tablePicture(
                                                            content, size.width(), size.height())},
                                                        options)});
            }
        }
    }
    // (Not the frame of 240 megapixels past its screen, which giflib takes seconds to decode
    // under the sanitizers; the frames past the screen below are of its kind.)
    for (const hostile::CorpusEntry& entry : hostile::hostileCorpus()) {
        if (!entry.make && entry.bytes.starts_with("GIF8") && entry.bytes.size() < 100'000) {
            files.push_back({"hostile " + entry.label, entry.bytes});
        }
    }
    files.push_back({"bands", testsupport::gifOfBands(QSize(3001, 41))});
    // Strings as long as a table holds, its every entry made by the code that names it.
    files.push_back({"bands filling the table", testsupport::gifOfBands(QSize(4000, 4000))});
    for (const bool interlaced : {false, true}) {
        const std::string how = interlaced ? " interlaced" : "";
        files.push_back(
            {"frame past the screen" + how,
             testsupport::gifFrameOnScreen(QSize(6000, 130), QSize(100, 100), interlaced)});
        files.push_back(
            {"random runs" + how, randomRuns(QSize(2000, 300), interlaced, interlaced ? 7u : 8u)});
    }
    for (int minCodeSize = 0; minCodeSize <= 8; ++minCodeSize) {
        const QSize frame(97, 4000);
        const std::string size = " at code size " + std::to_string(minCodeSize);
        files.push_back(
            {"sound codes" + size,
             testsupport::gifOfCodes(
                 frame, minCodeSize,
                 randomSoundCodes(minCodeSize, 20000, static_cast<unsigned>(minCodeSize)))});
        // Any codes at all: clear and end codes, and codes beyond the table, anywhere.
        std::mt19937 random(static_cast<unsigned>(100 + minCodeSize));
        std::vector<int> codes;
        for (int k = 0; k < 3000; ++k) {
            codes.push_back(static_cast<int>(random() % 4096));
        }
        files.push_back(
            {"random codes" + size, testsupport::gifOfCodes(frame, minCodeSize, codes)});
    }
    return files;
}

TEST(GifCodesTest, GivesGiflibsRows) {
    for (const NamedFile& file : gifFiles()) {
        expectGiflibsRows(file.bytes, file.what);
    }
}

// The pixels asked for are giflib's, whatever columns are left out and rows skipped around them;
// a row of one index is reported, and costs no pixel written.
TEST(GifCodesTest, GivesThePixelsAskedForWhateverIsSkipped) {
    const std::vector<NamedFile> files = {
        {"noise", testsupport::encodeGif({picturetest::tablePicture(Content::Noise, 97, 61)},
                                         {.interlaced = true})},
        {"bands", testsupport::gifOfBands(QSize(3001, 41))},
        {"random runs", randomRuns(QSize(2000, 300), false, 9)},
    };
    for (const NamedFile& file : files) {
        const Rows expected = giflibRows(file.bytes);
        ASSERT_FALSE(expected.empty()) << file.what;
        const int width = static_cast<int>(expected.front().size());
        for (const auto& [from, to] :
             {std::pair{0, width}, std::pair{0, 1}, std::pair{width - 1, width},
              std::pair{width / 3, 2 * width / 3 + 1}}) {
            for (const int skip : {0, 1, 5}) {
                OwnDecoder decoder(file.bytes);
                for (std::size_t y = 0; y < expected.size();) {
                    const std::optional<std::vector<uchar>> row = decoder.row(from, to);
                    ASSERT_TRUE(row) << file.what << ", row " << y;
                    ASSERT_TRUE(std::equal(row->begin(), row->end(), expected[y].begin() + from))
                        << file.what << ", row " << y << ", columns " << from << " to " << to
                        << ", skipping " << skip;
                    const auto skipped = std::min<std::size_t>(static_cast<std::size_t>(skip),
                                                               expected.size() - y - 1);
                    ASSERT_TRUE(decoder.skipRows(static_cast<int>(skipped))) << file.what;
                    y += 1 + skipped;
                }
            }
        }
    }
}

// A fuzzer's corpus, or any folder of files: LK_GIF_CORPUS=<folder>.
TEST(GifCodesTest, GivesGiflibsRowsForTheFilesOfAFolder) {
    const char* folder = std::getenv("LK_GIF_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "LK_GIF_CORPUS names no folder";
    }
    int compared = 0;
    int endedEarly = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        if (bytes.starts_with("GIF8")) {
            endedEarly += expectGiflibsRows(bytes, entry.path().string()) ? 1 : 0;
            ++compared;
        }
    }
    std::printf("%d GIF files compared, %d of them ending at a code beyond the table\n", compared,
                endedEarly);
}

} // namespace
