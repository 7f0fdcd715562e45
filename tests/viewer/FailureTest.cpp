// A failure that nothing catches: reported on standard error and in a box, then the end.
#include "tests/support/viewer/ViewerHarness.h"

#include "host/ui/FailureHandling.h"
#include "viewer/PictureSelector.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testsupport::TempFolder;

// The detail, English and technical, goes to standard error; the box says in German what happens.
TEST(FailureTest, IsReportedInAPlainErrorBoxAndEndsWithAFailureStatus) {
    viewertest::RecordingMessages messages;
    viewertest::ObservedEnd end;
    testing::internal::CaptureStderr();
    try {
        host::handleUncaughtFailure(std::make_exception_ptr(std::runtime_error("disk on fire")),
                                    messages, end);
    } catch (const viewertest::EndRequested& ended) {
        EXPECT_EQ(ended.status, 1);
    }
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_NE(stderrText.find("disk on fire"), std::string::npos);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].title, "Fehler");
    EXPECT_EQ(messages.boxes[0].text, "Das Programm muss wegen eines Fehlers beendet werden.");
}

// A loader that hands out a picture without pixels, which no real file gives.
class EmptyPictureLoader final : public host::PictureLoader {
  public:
    using host::PictureLoader::load;
    host::Picture load(const std::string&, const host::DrawSizeFor&,
                       const host::ColourProfile&) override {
        return {QSize(0, 0), QImage()};
    }
};

TEST(FailureTest, AFittingFailureDuringAnEventReachesTheDefaultHandling) {
    TempFolder folder;
    viewertest::writeSolid(folder, "a.bmp", 8, 8, Qt::red);
    viewertest::writeSolid(folder, "b.bmp", 8, 8, Qt::red);
    EXPECT_EXIT(
        {
            viewertest::FilesIn files(folder.path());
            EmptyPictureLoader pictures;
            viewertest::RecordingMessages messages;
            host::ProcessEnd end;
            viewer::Form1 form({files, pictures, messages, end});
            form.Form_Load();
            form.VScroll1->setValue(2);
        },
        testing::ExitedWithCode(1), "message box Fehler: .*");
}

} // namespace
