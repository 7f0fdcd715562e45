// "Ende" and Esc end the process at once.
#include "tests/support/viewer/ViewerHarness.h"

#include "viewer/CommandButton.h"
#include "viewer/PictureSelector.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::TempFolder;

// A shown window over two pictures that ends the real process.
struct EndingViewer {
    // The folder is declared before files, so its path exists when files is initialised. Both
    // pictures are written before the form starts.
    EndingViewer() : files(folder.path()) {
        viewertest::writeSolid(folder, "a.bmp", 8, 8, Qt::red);
        viewertest::writeSolid(folder, "b.bmp", 8, 8, Qt::blue);
        form = std::make_unique<viewer::Form1>(viewer::Host{files, pictures, messages, end});
        form->start();
        // Key presses need an active window. Aborting ends the process by a signal, so a failed
        // setup cannot be mistaken for the expected exit with code 0.
        if (!QTest::qWaitForWindowActive(form.get())) {
            std::abort();
        }
    }
    TempFolder folder;
    viewertest::FilesIn files;
    viewertest::CountingLoader pictures;
    viewertest::RecordingMessages messages;
    // The real ProcessEnd, not the ObservedEnd that throws, because the test checks the exit
    // status of an actual process.
    host::ProcessEnd end;
    std::unique_ptr<viewer::Form1> form;
};

enum class Action {
    EscOnSelector,
    EscOnButton,
    SpaceOnButton,
    ReturnOnButton,
    KeypadEnterOnButton,
    Click
};

class Ending : public testing::TestWithParam<Action> {};

TEST_P(Ending, EndsTheProcessAtOnce) {
    // The statement runs in a child process, so the exit leaves the test runner alive, and the
    // window is built inside it. If the action does not end the process, the code after the switch
    // exits with 3, which fails the expectation of 0.
    EXPECT_EXIT(
        {
            EndingViewer viewer;
            QWidget* target = viewer.form->VScroll1;
            if (GetParam() != Action::EscOnSelector) {
                // Every action but EscOnSelector first tabs from the selector to the button, which
                // also checks the tab order. If the focus lands elsewhere, the process aborts.
                QTest::keyClick(target, Qt::Key_Tab);
                target = QApplication::focusWidget();
                if (target != viewer.form->Command1) {
                    std::abort();
                }
            }
            switch (GetParam()) {
            case Action::EscOnSelector:
            case Action::EscOnButton:
                QTest::keyClick(target, Qt::Key_Escape);
                break;
            case Action::SpaceOnButton:
                QTest::keyClick(target, Qt::Key_Space);
                break;
            case Action::ReturnOnButton:
                QTest::keyClick(target, Qt::Key_Return);
                break;
            case Action::KeypadEnterOnButton:
                // The keypad's Enter is a different key code from Return, so it needs a case of
                // its own.
                QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
                break;
            case Action::Click:
                QTest::mouseClick(viewer.form->Command1, Qt::LeftButton);
                break;
            }
            std::fprintf(stderr, "still running\n");
            std::exit(3);
        },
        testing::ExitedWithCode(0), "");
}

// An action runs only if it is listed here; adding it to the enum is not enough.
INSTANTIATE_TEST_SUITE_P(Actions, Ending,
                         testing::Values(Action::EscOnSelector, Action::EscOnButton,
                                         Action::SpaceOnButton, Action::ReturnOnButton,
                                         Action::KeypadEnterOnButton, Action::Click));

} // namespace
