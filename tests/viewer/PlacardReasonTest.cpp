// Why a picture got the placard: one line of lumenkranz.picture with the loader's reason when a
// developer turns the category on, and nothing at all by default.
#include "tests/support/viewer/ViewerHarness.h"

#include "viewer/PictureSelector.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using testsupport::TempFolder;
using viewertest::Viewer;

// Collects the lines of the program's own categories ("lumenkranz.*") while it lives, under the
// given filter rules; Qt's other messages go on to the handler there was before.
class ProgramLog {
  public:
    // Qt calls the message handler as a plain function with no object, so the lines and the
    // replaced handler live in function-local statics instead of members. One log may be alive at
    // a time: a second would clear the lines of the first and store collect as its own previous
    // handler.
    explicit ProgramLog(const QString& rules = {}) {
        QLoggingCategory::setFilterRules(rules);
        lines().clear();
        previous() = qInstallMessageHandler(&collect);
    }
    // Without this, collect would stay installed and keep the program's lines from the handler
    // that was there before.
    ~ProgramLog() {
        qInstallMessageHandler(previous());
        QLoggingCategory::setFilterRules({});
    }
    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;

    // Hands over the lines written since the last call and leaves the list empty, so a loop can
    // check each step by itself.
    static std::vector<std::string> take() { return std::exchange(lines(), {}); }

  private:
    static std::vector<std::string>& lines() {
        static std::vector<std::string> collected;
        return collected;
    }
    static QtMessageHandler& previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // A message can come without a category, and a string_view must not be made from a null
        // pointer.
        const std::string_view category = context.category != nullptr ? context.category : "";
        if (category.starts_with("lumenkranz.")) {
            lines().push_back(std::string(category) + ": " + text.toStdString());
        } else if (previous() != nullptr) {
            previous()(type, context, text);
        }
    }
};

const QString PictureLogOn = QStringLiteral("lumenkranz.picture=true");

// Files in the order of their modification times.
struct Folder {
    TempFolder folder;
    std::string add(const std::string& name, std::string_view bytes) {
        const std::string path = folder.write(name, bytes);
        // Both add functions share the count, so each file is a minute newer than the one before:
        // the first gets 1'000'000'000, the third 1'000'000'120. The time is set after the write,
        // which would itself stamp the file with the present.
        testsupport::setModificationTime(path, 1'000'000'000 + 60 * count++);
        return path;
    }
    std::string addPicture(const std::string& name) {
        const std::string path = viewertest::writeSolid(folder, name, 8, 6, Qt::red);
        testsupport::setModificationTime(path, 1'000'000'000 + 60 * count++);
        return path;
    }
    int count = 0;
};

// The reason the loader itself gives for refusing the file at `path`.
std::string loadersReason(const std::string& path) {
    // Loads the file with a separate loader, so the tests compare with its real text and hold no
    // copy of it. An exception of another type passes through and fails the test.
    try {
        host::FilePictureLoader().load(path, [](QSize) { return QSize(10, 10); });
    } catch (const host::PictureLoadError& refused) {
        return refused.what();
    }
    // ADD_FAILURE records the failure without leaving the function, so a value must still be
    // returned.
    ADD_FAILURE() << "the loader took " << path;
    return {};
}

// Calls Form_Load without start(), so the window stays hidden and no picture has been loaded when
// the fit is set. The display that a test then triggers is the first one.
void showInThreeHundredByTwoHundred(viewer::Form1& form) {
    form.Form_Load();
    form.FitWidth = 300;
    form.FitHeight = 200;
}

TEST(PlacardReason, IsTheLoadersOwnForEveryFileItRefuses) {
    Folder files;
    const std::string noPicture = files.add("notes.jpg", "no picture in here");
    const std::string cut = files.add("cut.bmp", "BM"); // cut within its headers
    const std::string deleted = files.addPicture("gone.bmp");
    Viewer viewer(files.folder);
    showInThreeHundredByTwoHundred(*viewer.form);
    // Removed after Form_Load has made the catalogue, so the file still counts as picture 3 and
    // fails when it is loaded.
    std::filesystem::remove(deleted);

    const ProgramLog log(PictureLogOn);
    const std::vector<std::string> paths = {noPicture, cut, deleted};
    for (int i = 1; i <= 3; ++i) {
        // Picture numbers begin at 1 and follow the modification times, so picture 1 is paths[0],
        // the file added first.
        const std::string& path = paths[static_cast<std::size_t>(i - 1)];
        viewer.form->VScroll1->setValue(i);
        if (i == 1) {
            viewer.form->VScroll1_Change(); // the value was 1 already: no change event
        }
        // The whole list is compared, so a second line for the same picture would fail as much as
        // a missing one.
        EXPECT_EQ(ProgramLog::take(),
                  std::vector<std::string>{"lumenkranz.picture: placard for picture " +
                                           std::to_string(i) + " \"" + path +
                                           "\": " + loadersReason(path)});
    }
}

// A loader with a fault of its own, which is not a verdict on the file.
class FaultyLoader final : public host::PictureLoader {
  public:
    using host::PictureLoader::load;
    host::Picture load(const std::string&, const host::DrawSizeFor&,
                       const host::ColourProfile&) override {
        throw std::logic_error("a fault of the program's own");
    }
};

TEST(PlacardReason, SaysWhenTheFailureIsNotTheLoadersVerdict) {
    Folder files;
    const std::string path = files.addPicture("fine.bmp");
    // The form is put together by hand because Viewer brings its own loader, and this test needs
    // the faulty one in its place.
    viewertest::FilesIn catalogueFiles(files.folder.path());
    FaultyLoader pictures;
    viewertest::RecordingMessages messages;
    viewertest::ObservedEnd end;
    viewer::Form1 form({catalogueFiles, pictures, messages, end});
    showInThreeHundredByTwoHundred(form);

    const ProgramLog log(PictureLogOn);
    form.VScroll1_Change();
    // A foreign exception is reported with its type as well as its text, which tells it apart from
    // a refusal by the loader.
    EXPECT_EQ(ProgramLog::take(),
              std::vector<std::string>{"lumenkranz.picture: placard for picture 1 \"" + path +
                                       "\": not the loader's verdict but std::logic_error: a "
                                       "fault of the program's own"});
}

TEST(PlacardReason, NothingIsWrittenForAPictureThatIsShown) {
    Folder files;
    files.addPicture("fine.bmp");
    Viewer viewer(files.folder);
    showInThreeHundredByTwoHundred(*viewer.form);

    const ProgramLog log(PictureLogOn);
    viewer.form->VScroll1_Change();
    // Makes sure that a picture was really displayed; otherwise the empty log below would prove
    // nothing.
    EXPECT_FALSE(viewer.pictures.last.image.isNull()) << "the picture was shown";
    EXPECT_TRUE(ProgramLog::take().empty());
}

TEST(PlacardReason, NothingIsWrittenByDefault) {
    // Qt ranks rules from these variables above those of setFilterRules, so the log could not
    // restore the defaults here.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES") ||
        qEnvironmentVariableIsSet("QT_LOGGING_CONF")) {
        GTEST_SKIP() << "the environment sets logging rules of its own";
    }
    Folder files;
    files.add("notes.jpg", "no picture in here");
    Viewer viewer(files.folder);
    showInThreeHundredByTwoHundred(*viewer.form);

    const ProgramLog log;
    viewer.form->VScroll1_Change();
    EXPECT_EQ(viewer.pictures.loads.size(), 1u) << "the placard's file was tried";
    EXPECT_TRUE(ProgramLog::take().empty());
}

} // namespace
