// A file that another process keeps changing while the viewer reads it: every load ends, with
// one of the pictures the file held or with a failure. Any load that blocked would hang the test.
#include "tests/support/pictures/Loading.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempFolder;

const QColor Teal(20, 160, 150);

// What the changing file can hold, in turn.
struct Version {
    std::function<void(const std::string& path)> make;
    QSize natural; // empty: cannot be shown
};

// Makes each version under a name of its own, then moves it over `path` in one step (which
// cannot put a folder in the place of a file).
class Changer {
  public:
    Changer(const TempFolder& folder, std::string path, std::vector<Version> versions)
        : folder_(folder), path_(std::move(path)), versions_(std::move(versions)) {}

    void run(const std::atomic<bool>& stop) {
        for (std::size_t turn = 0; !stop; ++turn) {
            const std::string next = folder_ / ("next-" + std::to_string(turn % 2));
            std::filesystem::remove_all(next);
            versions_[turn % versions_.size()].make(next);
            std::filesystem::rename(next, path_);
        }
    }

  private:
    const TempFolder& folder_;
    std::string path_;
    std::vector<Version> versions_;
};

// Loads `path` many times while `versions` take turns in it.
void loadWhileChanging(const std::vector<Version>& versions) {
    TempFolder folder;
    const std::string path = folder / "p.jpg";
    versions.front().make(path);
    Changer changer(folder, path, versions);
    std::atomic<bool> stop = false;
    std::thread changing([&changer, &stop] { changer.run(stop); });

    int shown = 0;
    for (int load = 0; load < 20000; ++load) {
        try {
            const QSize natural = picturetest::loadAt(path, QSize(50, 40)).naturalSize;
            bool known = false;
            for (const Version& version : versions) {
                known = known || version.natural == natural;
            }
            EXPECT_TRUE(known) << natural.width() << "x" << natural.height();
            ++shown;
        } catch (const host::PictureLoadError&) {
        }
    }
    stop = true;
    changing.join();
    EXPECT_GT(shown, 0);
}

void writeTo(const std::string& path, const std::string& bytes) {
    testsupport::writeFile(path, bytes);
}

TEST(ChangingFileTest, SwappedBetweenAPictureAndAPipe) {
    const std::string jpeg = testsupport::encodeJpeg(testsupport::solidImage(64, 48, Teal));
    loadWhileChanging({
        {[&jpeg](const std::string& path) { writeTo(path, jpeg); }, {64, 48}},
        {[](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, {}},
    });
}

TEST(ChangingFileTest, SwappedBetweenKindsAndDamagedCopies) {
    const QImage image = testsupport::photoLikeImage(96, 64);
    const std::string jpeg = testsupport::encodeJpeg(image, {.progressive = true});
    const std::string bmp = testsupport::encodeBmp(testsupport::solidImage(33, 21, Teal));
    const std::string gif = testsupport::encodeGif({testsupport::solidImage(17, 45, Teal)});
    loadWhileChanging({
        {[&jpeg](const std::string& path) { writeTo(path, jpeg); }, {96, 64}},
        {[&bmp](const std::string& path) { writeTo(path, bmp); }, {33, 21}},
        {[&jpeg](const std::string& path) { writeTo(path, jpeg.substr(0, jpeg.size() / 2)); },
         {96, 64}},
        {[&gif](const std::string& path) { writeTo(path, gif); }, {17, 45}},
        {[&bmp](const std::string& path) { writeTo(path, bmp.substr(0, 40)); }, {}},
        {[](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }, {}},
    });
}

// The same file, rewritten in place (not replaced): a reader may see it grow and shrink.
TEST(ChangingFileTest, RewrittenInPlaceWhileBeingRead) {
    const std::string jpeg = testsupport::encodeJpeg(testsupport::photoLikeImage(320, 240));
    const std::string bmp = testsupport::encodeBmp(testsupport::photoLikeImage(200, 100));
    TempFolder folder;
    const std::string path = folder.write("p.jpg", jpeg);
    std::atomic<bool> stop = false;
    std::thread changing([&] {
        for (std::size_t turn = 0; !stop; ++turn) {
            const std::string& bytes = turn % 2 == 0 ? jpeg : bmp;
            // Truncate, then write piece by piece.
            std::FILE* out = std::fopen(path.c_str(), "wb");
            for (std::size_t at = 0; out != nullptr && at < bytes.size(); at += 4096) {
                std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(4096, bytes.size() - at),
                            out);
                std::fflush(out);
            }
            if (out != nullptr) {
                std::fclose(out);
            }
        }
    });
    for (int load = 0; load < 2000; ++load) {
        try {
            const QSize natural = picturetest::loadAt(path, QSize(50, 40)).naturalSize;
            EXPECT_TRUE(natural == QSize(320, 240) || natural == QSize(200, 100))
                << natural.width() << "x" << natural.height();
        } catch (const host::PictureLoadError&) {
        }
    }
    stop = true;
    changing.join();
}

} // namespace
