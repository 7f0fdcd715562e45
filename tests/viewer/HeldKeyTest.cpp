// A held key never runs ahead of the screen: the auto-repeats that wait behind a display move the
// picture once; separate presses, even back to back, and a key that does not repeat move it
// every time.
#include "tests/support/viewer/ViewerHarness.h"

#include "viewer/HeldKeys.h"
#include "viewer/KeyRepeatBatch.h"
#include "viewer/PictureSelector.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using testsupport::TempFolder;

struct Press {
    bool autoRepeat;
    std::uint64_t timestamp;
    std::int64_t handledAt;
    bool counts;
    std::int64_t displayEnds; // when the display it sets off ends, for the presses that count
};

// Sequences of presses with the event times a display server gives them, the times the program
// gets to them, and whether each moves the picture.
TEST(KeyRepeatBatchTest, AutoRepeatsWaitingBehindADisplayCountOnce) {
    const std::vector<std::vector<Press>> sequences = {
        // A press, then a display of 100 ms; five repeats came meanwhile: one move for them.
        {{false, 1000, 5000, true, 5100},
         {true, 1030, 5100, true, 5200},
         {true, 1060, 5200, false, 0},
         {true, 1090, 5200, false, 0},
         // This one came during the second display: the start of the next batch.
         {true, 1120, 5200, true, 5300},
         {true, 1150, 5300, false, 0},
         {true, 1180, 5300, false, 0},
         {true, 1210, 5300, true, 5400}},
        // Repeats that the program keeps up with all count.
        {{false, 1000, 5000, true, 5010},
         {true, 1500, 5500, true, 5510},
         {true, 1533, 5533, true, 5543},
         {true, 1566, 5566, true, 5576}},
        // Separate presses are never merged, however late the program gets to them.
        {{false, 1000, 5000, true, 5100},
         {false, 1010, 5100, true, 5200},
         {false, 1020, 5200, true, 5300},
         {false, 1030, 5300, true, 5400}},
        // The display server's clock wrapped: nothing from before counts against what follows.
        {{false, 4'294'967'000, 5000, true, 5100},
         {true, 4'294'967'030, 5100, true, 5200},
         {true, 100, 5300, true, 5400},
         {true, 130, 5400, true, 5500}},
    };
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        viewer::KeyRepeatBatch batch;
        for (std::size_t i = 0; i < sequences[s].size(); ++i) {
            const Press& p = sequences[s][i];
            EXPECT_EQ(batch.counts(p.autoRepeat, p.timestamp, p.handledAt), p.counts)
                << "sequence " << s << ", press " << i;
            if (p.counts) {
                batch.handled(p.displayEnds);
            }
        }
    }
}

struct KeyEvent {
    enum Kind { Press, Release, FocusLost } kind;
    int key;
    bool flaggedAutoRepeat; // as Qt's X11 back-end flags it
    bool repeat;            // for a press: whether it is the held key's auto-repeat
};

// What the display server sends, and which presses are a held key's auto-repeat. With the
// server sending a held key's repeats as presses alone, Qt flags a release followed by a press
// of the same millisecond, which is what separate presses back to back are; otherwise Qt's flag
// is right.
TEST(HeldKeysTest, OnlyAPressOfAKeyStillDownIsARepeatWhereRepeatsComeWithoutReleases) {
    const int down = Qt::Key_Down;
    const int pageDown = Qt::Key_PageDown;
    const std::vector<std::vector<KeyEvent>> withoutReleases = {
        // Held, then let go and pressed anew.
        {{KeyEvent::Press, down, false, false},
         {KeyEvent::Press, down, false, true},
         {KeyEvent::Press, down, false, true},
         {KeyEvent::Release, down, false, false},
         {KeyEvent::Press, down, false, false}},
        // Four presses back to back, each in the millisecond of the release before it.
        {{KeyEvent::Press, down, false, false},
         {KeyEvent::Release, down, true, false},
         {KeyEvent::Press, down, true, false},
         {KeyEvent::Release, down, true, false},
         {KeyEvent::Press, down, true, false},
         {KeyEvent::Release, down, true, false},
         {KeyEvent::Press, down, true, false},
         {KeyEvent::Release, down, false, false}},
        // A second key pressed while the first is held repeats in its place.
        {{KeyEvent::Press, down, false, false},
         {KeyEvent::Press, pageDown, false, false},
         {KeyEvent::Press, pageDown, false, true},
         {KeyEvent::Release, pageDown, false, false},
         {KeyEvent::Press, down, false, true}},
        // The focus left while the key was down: its release went elsewhere.
        {{KeyEvent::Press, down, false, false},
         {KeyEvent::FocusLost, 0, false, false},
         {KeyEvent::Press, down, false, false}},
    };
    const std::vector<std::vector<KeyEvent>> flagged = {
        {{KeyEvent::Press, down, false, false},
         {KeyEvent::Release, down, true, false},
         {KeyEvent::Press, down, true, true},
         {KeyEvent::Release, down, false, false},
         {KeyEvent::Press, down, false, false}},
    };
    for (const bool repeatsWithoutReleases : {true, false}) {
        const auto& sequences = repeatsWithoutReleases ? withoutReleases : flagged;
        for (std::size_t s = 0; s < sequences.size(); ++s) {
            viewer::HeldKeys keys(repeatsWithoutReleases);
            for (std::size_t i = 0; i < sequences[s].size(); ++i) {
                const KeyEvent& e = sequences[s][i];
                switch (e.kind) {
                case KeyEvent::Press:
                    EXPECT_EQ(keys.pressIsRepeat(e.key, e.flaggedAutoRepeat), e.repeat)
                        << (repeatsWithoutReleases ? "without releases" : "flagged")
                        << ", sequence " << s << ", event " << i;
                    break;
                case KeyEvent::Release:
                    keys.released(e.key);
                    break;
                case KeyEvent::FocusLost:
                    keys.forgetAll();
                    break;
                }
            }
        }
    }
}

// The real loader, made slow like a large picture.
class SlowLoader final : public host::PictureLoader {
  public:
    using host::PictureLoader::load;
    host::Picture load(const std::string& path, const host::DrawSizeFor& drawSize,
                       const host::ColourProfile& display) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return real_.load(path, drawSize, display);
    }

  private:
    host::FilePictureLoader real_;
};

class HeldKey : public testing::Test {
  protected:
    void SetUp() override {
        viewertest::writeNumberedPictures(
            folder, 20, {20, 20}, [](int i) { return QColor(10 * i, 100, 0); }, 1'300'000'000);
        form = std::make_unique<viewer::Form1>(viewer::Host{files, pictures, messages, end});
        form->start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Posts a key event with the time a display server would have given it.
    void post(QEvent::Type type, bool autoRepeat, std::uint64_t timestamp) {
        auto* event = new QKeyEvent(type, Qt::Key_Down, Qt::NoModifier, QString(), autoRepeat);
        event->setTimestamp(timestamp);
        QCoreApplication::postEvent(form->VScroll1, event);
    }

    // Lets the window work off what is queued.
    void workOff() {
        QTest::qWait(20);
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }

    TempFolder folder;
    viewertest::FilesIn files{folder.path()};
    SlowLoader pictures;
    viewertest::RecordingMessages messages;
    viewertest::ObservedEnd end;
    std::unique_ptr<viewer::Form1> form;
};

TEST_F(HeldKey, RepeatsQueuedBehindASlowDisplayMoveThePictureOnce) {
    // The key goes down; five auto-repeats follow within the 100 ms its display takes.
    post(QEvent::KeyPress, false, 1'000'000);
    for (int i = 1; i <= 5; ++i) {
        post(QEvent::KeyPress, true, 1'000'000 + 10 * i);
    }
    post(QEvent::KeyRelease, false, 1'000'060);
    workOff();
    EXPECT_EQ(form->VScroll1->value(), 3) << "one step for the press, one for the five repeats";
}

TEST_F(HeldKey, SeparatePressesQueuedBehindASlowDisplayEachMoveThePicture) {
    for (int i = 0; i < 6; ++i) {
        post(QEvent::KeyPress, false, 1'000'000 + 10 * i);
        post(QEvent::KeyRelease, false, 1'000'005 + 10 * i);
    }
    workOff();
    EXPECT_EQ(form->VScroll1->value(), 7);
}

} // namespace
