// The display platform: X11 wherever there is an X display, the user's own choice kept, and a
// clean end instead of an abort where there is no display to show the window on.
#include "host/ui/DisplayPlatform.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace {

using host::DisplayChoice;

// A null pointer stands for a variable that is not set and "" for one that is empty; the cases
// expect the same choice for both.
struct ChoiceCase {
    const char* platform;
    const char* display;
    const char* wayland;
    DisplayChoice choice;
};

class ChooseDisplayTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseDisplayTest, TakesTheUsersPlatformElseX11WhereverThereIsAnXDisplay) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(host::chooseDisplay(c.platform, c.display, c.wayland), c.choice);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseDisplayTest,
    testing::Values(
        // A Wayland desktop with Xwayland: X11, which has task-bar hints and minimised states.
        ChoiceCase{nullptr, ":0", "wayland-0", DisplayChoice::X11},
        ChoiceCase{nullptr, ":0", nullptr, DisplayChoice::X11},
        ChoiceCase{"", ":1", "", DisplayChoice::X11},
        ChoiceCase{"wayland", ":0", "wayland-0", DisplayChoice::UsersPlatform},
        ChoiceCase{"offscreen", nullptr, nullptr, DisplayChoice::UsersPlatform},
        ChoiceCase{nullptr, nullptr, "wayland-0", DisplayChoice::Wayland},
        ChoiceCase{nullptr, "", "wayland-0", DisplayChoice::Wayland},
        ChoiceCase{nullptr, nullptr, nullptr, DisplayChoice::None},
        ChoiceCase{"", "", "", DisplayChoice::None}));

// Global because Qt takes a plain function as its message handler, which can't carry state of its
// own.
std::vector<QString> passedOn;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    passedOn.push_back(text);
}

TEST(PlatformStartGuardTest, PassesQtsMessagesOnOnceThePlatformHasStarted) {
    passedOn.clear();
    // Installed before the guard is made, so that this is the handler the held messages are passed
    // on to.
    const QtMessageHandler before = qInstallMessageHandler(recordMessage);
    {
        host::PlatformStartGuard guard;
        qWarning("while the platform starts");
        EXPECT_TRUE(passedOn.empty());
        guard.started();
        // The earlier warning is delivered late, not dropped.
        EXPECT_EQ(passedOn, std::vector<QString>{"while the platform starts"});
        qWarning("afterwards");
    }
    // Put back only after the guard's scope has ended, so the guard's destructor can't undo it.
    qInstallMessageHandler(before);
    EXPECT_EQ(passedOn, (std::vector<QString>{"while the platform starts", "afterwards"}));
}

// The statement runs in a child process. qFatal would normally abort with a signal, so exit code 1
// shows that the guard stepped in. The pattern is anchored at the start of the error output: had
// the warning been printed first, it would not match.
TEST(PlatformStartGuardDeathTest, APlatformThatCannotStartEndsTheProcessWithOneLine) {
    EXPECT_EXIT(
        {
            host::PlatformStartGuard guard;
            qWarning("qt.qpa.xcb: could not connect to display");
            qFatal("This application failed to start because no Qt platform plugin could be "
                   "initialized.");
        },
        testing::ExitedWithCode(1),
        "^Lumenkranz: Die Anzeige kann nicht geöffnet werden \\(.*\\)\\.\n$");
}

} // namespace
