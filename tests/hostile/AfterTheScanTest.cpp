// Files that change between the scan and their display: each display shows the file as it is
// then, or the placard, without blocking; the next display of a restored file shows it again.
#include "tests/hostile/ShownCheck.h"
#include "tests/support/hostile/Corpus.h"
#include "tests/support/viewer/ViewerHarness.h"

#include "host/files/PosixFileServices.h"
#include "tests/support/pictures/JpegBytes.h"
#include "tests/support/pictures/PictureFiles.h"
#include "viewer/PictureSelector.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using hostile::Outcome;
using testsupport::TempFolder;

// Appears nowhere in the subject picture, so a display left over from another file cannot pass for
// it.
const QColor Magenta(200, 20, 180);

// The picture that changes: red at the top, blue at the bottom.
QImage subject() {
    return testsupport::quadrantImage(128, 96, hostile::Red, hostile::Red, hostile::Blue,
                                      hostile::Blue);
}

// One way to alter the file after the scan, with what its next display has to show.
struct Change {
    const char* label;
    std::function<void(const std::string& path)> apply;
    Outcome expected;
    // Taking the read permission away does not stop root.
    bool needsPermissions = false;
};

// GoogleTest finds this by argument lookup and prints the label in its messages instead of the raw
// bytes of the struct.
void PrintTo(const Change& c, std::ostream* out) {
    *out << c.label;
}

// The old file has to go first, since a symlink cannot be created under a name that exists. With
// the path as its own target, the link leads back to itself.
void replaceWithLink(const std::string& path, const std::string& target) {
    std::filesystem::remove(path);
    std::filesystem::create_symlink(target, path);
}

const Change Changes[] = {
    {"ReplacedByAnotherKindAndSize",
     [](const std::string& path) {
         // The name still ends in .jpg while the bytes are a GIF, so the expected picture appears
         // only if the contents decide the kind.
         testsupport::writeFile(path,
                                testsupport::encodeGif({testsupport::solidImage(30, 90, Magenta)}));
     },
     hostile::picture({30, 90}, {{{0.5, 0.5}, Magenta}})},
    {"TruncatedToNothing", [](const std::string& path) { ::truncate(path.c_str(), 0); },
     hostile::placard()},
    {"TruncatedInItsData",
     [](const std::string& path) {
         // Keeps all that comes before the scan data and six tenths of the data itself. If the
         // data began at byte 600 of 2600, the file would end at 600 + 2000 * 6 / 10 = 1800. Only
         // a point in the upper half is checked afterwards.
         const std::string jpeg = testsupport::readFile(path);
         const std::size_t data = testsupport::firstScanDataOffset(jpeg);
         ::truncate(path.c_str(), static_cast<off_t>(data + (jpeg.size() - data) * 6 / 10));
     },
     hostile::picture({128, 96}, {{{0.5, 0.25}, hostile::Red}}, 16)},
    {"ReplacedByText",
     [](const std::string& path) { testsupport::writeFile(path, "kein Bild mehr\n"); },
     hostile::placard()},
    {"ReplacedByAFolder",
     [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
     },
     hostile::placard()},
    {"ReplacedByAPipe",
     [](const std::string& path) {
         // Nothing ever writes to this pipe, so a plain blocking open for reading would wait for
         // ever and hang the test.
         std::filesystem::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
     },
     hostile::placard()},
    {"ReplacedByALinkLoop", [](const std::string& path) { replaceWithLink(path, path); },
     hostile::placard()},
    {"ReplacedByALinkToADevice",
     [](const std::string& path) { replaceWithLink(path, "/dev/zero"); }, hostile::placard()},
    {"ReplacedByALinkThroughAFile",
     [](const std::string& path) { replaceWithLink(path, path + ".other/x.jpg"); },
     hostile::placard()},
    {"ReplacedByAFileThatCannotBeRead",
     [](const std::string& path) { replaceWithLink(path, "/proc/self/mem"); }, hostile::placard()},
    {"MadeUnreadable", [](const std::string& path) { ::chmod(path.c_str(), 0); },
     hostile::placard(), true},
};

// Starts a viewer on two pictures: a.jpg, which stays as it is, and b.jpg, which each case changes
// once the scan is over.
class AfterTheScanTest : public testing::TestWithParam<Change> {
  protected:
    void SetUp() override {
        before = testsupport::writeJpeg(folder, "a.jpg", testsupport::solidImage(40, 30, Magenta));
        path = testsupport::writeJpeg(folder, "b.jpg", subject());
        // Something for the link through a file to pass through.
        folder.write("b.jpg.other", "a file, not a folder");
        testsupport::setModificationTime(before, 1'000'000'000);
        testsupport::setModificationTime(path, 1'000'000'060);
        viewer = std::make_unique<viewertest::Viewer>(folder);
        viewer->form->start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->form.get()));
        // The helper file b.jpg.other lies in the same folder but is not counted.
        ASSERT_EQ(viewer->form->Bilder.BildCount, 2);
    }

    // Shows the second picture, whatever is shown now.
    void showSecond() {
        // A Qt slider reports only a change of value. Going to 1 first makes the 2 a change even
        // when the second picture is already showing, so that the file is read again.
        viewer->form->VScroll1->setValue(1);
        viewer->form->VScroll1->setValue(2);
    }

    TempFolder folder;
    std::string before;
    std::string path;
    std::unique_ptr<viewertest::Viewer> viewer;
};

TEST_P(AfterTheScanTest, ShowsTheFileAsItIsNowAndAgainOnceRestored) {
    const Change& change = GetParam();
    // The last argument is the tolerance per colour channel, as JPEG does not keep colours
    // exactly.
    const Outcome sound = hostile::picture(
        {128, 96}, hostile::quarters(hostile::Red, hostile::Red, hostile::Blue, hostile::Blue), 16);
    showSecond();
    hostile::expectShown(*viewer->form, path, sound);

    // Held in memory because most changes destroy the contents on disk.
    const std::string original = testsupport::readFile(path);
    change.apply(path);
    // Access is asked for after the change: if the file can still be read, the picture would
    // rightly appear and the expected placard would not.
    if (change.needsPermissions && ::access(path.c_str(), R_OK) == 0) {
        GTEST_SKIP() << "this user may read any file";
    }
    showSecond();
    {
        SCOPED_TRACE("changed");
        hostile::expectShown(*viewer->form, path, change.expected);
    }
    // The untouched neighbour must still come up properly after a display that may have failed.
    viewer->form->VScroll1->setValue(1);
    hostile::expectShown(*viewer->form, before,
                         hostile::picture({40, 30}, {{{0.5, 0.5}, Magenta}}, 16));

    // By now the path may be a folder, a pipe, a link or a file without permissions. Writing
    // straight to it could fail, block or go through the link to its target; removing a link
    // leaves the target alone.
    std::filesystem::remove_all(path);
    testsupport::writeFile(path, original);
    showSecond();
    SCOPED_TRACE("restored");
    hostile::expectShown(*viewer->form, path, sound);
    EXPECT_TRUE(viewer->messages.boxes.empty());
}

// GoogleTest allows only letters, digits and underscores in these names and wants them unique, so
// a new label has to keep to that.
INSTANTIATE_TEST_SUITE_P(Changes, AfterTheScanTest, testing::ValuesIn(Changes),
                         [](const auto& row) { return std::string(row.param.label); });

// The real file services, except that one file goes just before its time is asked for.
class FilesLosingOne final : public host::FileServices {
  public:
    FilesLosingOne(std::string folder, std::string lost)
        : folder_(std::move(folder)), lost_(std::move(lost)) {}
    std::string programFolder() override { return folder_; }
    std::string listFirst(const std::string& pattern) override { return real_.listFirst(pattern); }
    std::string listNext() override { return real_.listNext(); }
    std::string fileTimeText(const std::string& path) override {
        if (path == lost_) {
            // The name has already been given out by the listing when its time is asked for, so
            // the file vanishes exactly between the two steps. The real services then throw
            // FileError for it.
            std::filesystem::remove(path);
        }
        return real_.fileTimeText(path);
    }

  private:
    std::string folder_;
    std::string lost_;
    // Serves both listing calls, since the position in the listing lives in this object.
    host::PosixFileServices real_;
};

TEST(BetweenListingAndTimeTest, TheWindowCountsAndShowsOnlyTheFilesThatStayed) {
    TempFolder folder;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        testsupport::writeBmp(folder, name, testsupport::solidImage(20, 10, Magenta));
    }
    // The lost path is compared as text, so it has to be spelled just as the form puts folder and
    // name together.
    FilesLosingOne files(folder.path(), folder / "b.bmp");
    viewertest::CountingLoader pictures;
    viewertest::RecordingMessages messages;
    viewertest::ObservedEnd end;
    viewer::Form1 form({files, pictures, messages, end});
    form.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Three files were listed, but b.bmp failed at its time and must leave neither an entry nor a
    // gap: a.bmp is followed directly by c.bmp.
    ASSERT_EQ(form.Bilder.BildCount, 2);
    const Outcome shown = hostile::picture({20, 10}, {{{0.5, 0.5}, Magenta}});
    for (const char* name : {"a.bmp", "c.bmp"}) {
        SCOPED_TRACE(name);
        hostile::expectShown(form, folder / name, shown);
        form.NextBild();
    }
    EXPECT_TRUE(messages.boxes.empty());
}

} // namespace
