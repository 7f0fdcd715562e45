// The picture selector's own input beyond Up, Down and the page keys: Right and Left step like
// Down and Up, Home and End go to the first and last picture; a press on the track moves one
// picture towards it whatever the button and modifiers, and only the thumb drags; a right click
// opens no menu, whose entries Qt would show in English.
#include "tests/support/viewer/ViewerHarness.h"

#include "viewer/PictureSelector.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testsupport::TempFolder;
using viewertest::Viewer;

struct ShownSelector {
    explicit ShownSelector(int count = 5) {
        viewertest::writeNumberedPictures(
            folder, count, {20, 20}, [](int i) { return QColor(10 * i, 100, 0); }, 1'300'000'000);
        viewer = std::make_unique<Viewer>(folder);
        viewer->form->start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer->form.get()));
    }
    viewer::PictureSelector& bar() { return *viewer->form->VScroll1; }
    std::size_t loads() const { return viewer->pictures.loads.size(); }
    // Where `part` of the selector lies, as its style draws it.
    QRect partOf(QStyle::SubControl part) {
        QStyleOptionSlider option;
        option.initFrom(&bar());
        option.orientation = Qt::Vertical;
        option.minimum = bar().minimum();
        option.maximum = bar().maximum();
        option.sliderPosition = bar().sliderPosition();
        option.sliderValue = bar().value();
        option.singleStep = bar().singleStep();
        option.pageStep = bar().pageStep();
        option.subControls = QStyle::SC_All;
        return bar().style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar());
    }
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(type, at, bar().mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(&bar(), &event);
    }
    TempFolder folder;
    std::unique_ptr<Viewer> viewer;
};

TEST(ScrollBarInputTest, HomeAndEndGoToTheFirstAndTheLastPicture) {
    ShownSelector shown;
    QTest::keyClick(&shown.bar(), Qt::Key_End);
    EXPECT_EQ(shown.bar().value(), 5);
    EXPECT_EQ(shown.viewer->pictures.loads.back(), shown.folder / "p5.bmp");
    QTest::keyClick(&shown.bar(), Qt::Key_Home);
    EXPECT_EQ(shown.bar().value(), 1);
    EXPECT_EQ(shown.viewer->pictures.loads.back(), shown.folder / "p1.bmp");
}

TEST(ScrollBarInputTest, RightAndDownStepForwardLeftAndUpBack) {
    struct Step {
        Qt::Key key;
        int from;
        int to;
    };
    ShownSelector shown;
    for (const Step& step :
         {Step{Qt::Key_Right, 3, 4}, Step{Qt::Key_Down, 3, 4}, Step{Qt::Key_Left, 3, 2},
          Step{Qt::Key_Up, 3, 2}, Step{Qt::Key_Left, 1, 1}, Step{Qt::Key_Right, 5, 5}}) {
        shown.bar().setValue(step.from);
        QTest::keyClick(&shown.bar(), step.key);
        EXPECT_EQ(shown.bar().value(), step.to)
            << QKeySequence(step.key).toString().toStdString() << " from picture " << step.from;
    }
    shown.bar().setValue(2);
    QTest::keyClick(&shown.bar(), Qt::Key_Right);
    EXPECT_EQ(shown.viewer->pictures.loads.back(), shown.folder / "p3.bmp");
}

// Presses on the track, above and below the thumb, with every button that moves the value and
// with modifiers: each moves exactly one picture towards the press, as a plain left press does.
TEST(ScrollBarInputTest, APressOnTheTrackMovesOnePictureTowardsItWhateverTheButtonAndModifiers) {
    struct Press {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    };
    const Press presses[] = {
        {"left", Qt::LeftButton, Qt::NoModifier},
        {"Shift+left", Qt::LeftButton, Qt::ShiftModifier},
        {"Ctrl+left", Qt::LeftButton, Qt::ControlModifier},
        {"Alt+left", Qt::LeftButton, Qt::AltModifier},
        {"middle", Qt::MiddleButton, Qt::NoModifier},
        {"Shift+middle", Qt::MiddleButton, Qt::ShiftModifier},
        {"Ctrl+Shift+middle", Qt::MiddleButton, Qt::ControlModifier | Qt::ShiftModifier},
    };
    ShownSelector shown(9);
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        for (const bool below : {true, false}) {
            shown.bar().setValue(5);
            const QRect thumb = shown.partOf(QStyle::SC_ScrollBarSlider);
            const QRect groove = shown.partOf(QStyle::SC_ScrollBarGroove);
            // Near the end of the track, far from the thumb: an absolute jump would go there.
            const QPoint at(thumb.center().x(), below ? groove.bottom() - 2 : groove.top() + 2);
            const std::size_t before = shown.loads();
            shown.send(QEvent::MouseButtonPress, at, press.button, press.button, press.modifiers);
            shown.send(QEvent::MouseButtonRelease, at, press.button, Qt::NoButton, press.modifiers);
            EXPECT_EQ(shown.bar().value(), below ? 6 : 4) << (below ? "below" : "above");
            EXPECT_EQ(shown.loads() - before, 1u) << "one display";
            EXPECT_FALSE(shown.bar().isSliderDown());
        }
    }
}

// Moving the mouse down the bar with a button held: the left button on the thumb drags it, with
// or without Shift; the middle button on the thumb drags nothing; a press on the track, with the
// middle button or Shift, goes on as a plain left press there does, and does not follow the mouse.
TEST(ScrollBarInputTest, OnlyTheLeftButtonOnTheThumbDrags) {
    ShownSelector shown(9);
    const auto dragFrom2 = [&shown](Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                    bool onThumb) {
        shown.bar().setValue(2);
        const QRect thumb = shown.partOf(QStyle::SC_ScrollBarSlider);
        const QRect groove = shown.partOf(QStyle::SC_ScrollBarGroove);
        QPoint at = onThumb ? thumb.center() : QPoint(thumb.center().x(), thumb.bottom() + 4);
        const QPoint from = at;
        shown.send(QEvent::MouseButtonPress, at, button, button, modifiers);
        for (int step = 1; step <= 8; ++step) {
            at.setY(from.y() + (groove.bottom() - from.y()) * step / 8);
            shown.send(QEvent::MouseMove, at, Qt::NoButton, button, modifiers);
        }
        shown.send(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
        EXPECT_FALSE(shown.bar().isSliderDown());
        return shown.bar().value();
    };
    EXPECT_EQ(dragFrom2(Qt::LeftButton, Qt::NoModifier, true), 9);
    EXPECT_EQ(dragFrom2(Qt::LeftButton, Qt::ShiftModifier, true), 9);
    EXPECT_EQ(dragFrom2(Qt::MiddleButton, Qt::NoModifier, true), 2);
    const int plainOnTrack = dragFrom2(Qt::LeftButton, Qt::NoModifier, false);
    EXPECT_LT(plainOnTrack, 9);
    EXPECT_EQ(dragFrom2(Qt::MiddleButton, Qt::NoModifier, false), plainOnTrack);
    EXPECT_EQ(dragFrom2(Qt::LeftButton, Qt::ShiftModifier, false), plainOnTrack);
}

// Held on the track, the middle button and Shift with the left one repeat the step as a plain
// left press does, until the thumb reaches the pointer.
TEST(ScrollBarInputTest, AHeldPressOnTheTrackRepeatsTheStepWhateverTheButton) {
    ShownSelector shown(9);
    const auto holdFrom2 = [&shown](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
        shown.bar().setValue(2);
        const QRect groove = shown.partOf(QStyle::SC_ScrollBarGroove);
        const QPoint at(groove.center().x(), groove.bottom() - 2);
        shown.send(QEvent::MouseButtonPress, at, button, button, modifiers);
        QTest::qWait(1000); // past Qt's delay before it repeats, 500 ms
        shown.send(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
        return shown.bar().value();
    };
    const int plain = holdFrom2(Qt::LeftButton, Qt::NoModifier);
    EXPECT_GT(plain, 3) << "a held left press repeats";
    EXPECT_EQ(holdFrom2(Qt::MiddleButton, Qt::NoModifier), plain);
    EXPECT_EQ(holdFrom2(Qt::LeftButton, Qt::ShiftModifier), plain);
}

TEST(ScrollBarInputTest, ARightClickOpensNoMenuAndChangesNothing) {
    ShownSelector shown;
    const std::size_t loads = shown.viewer->pictures.loads.size();
    const QPoint onTrack(shown.bar().width() / 2, shown.bar().height() * 3 / 4);
    // A menu would run its own event loop until closed: close it, and remember it was there.
    bool menuOpened = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&menuOpened] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuOpened = true;
            popup->close();
        }
    });
    closer.start(20);
    QTest::mouseClick(&shown.bar(), Qt::RightButton, {}, onTrack);
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, onTrack, shown.bar().mapToGlobal(onTrack));
    QApplication::sendEvent(&shown.bar(), &byMouse);
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, onTrack, shown.bar().mapToGlobal(onTrack));
    QApplication::sendEvent(&shown.bar(), &byKey);
    QTest::qWait(50);
    EXPECT_FALSE(menuOpened);
    EXPECT_EQ(shown.bar().value(), 1);
    EXPECT_EQ(shown.viewer->pictures.loads.size(), loads);
}

} // namespace
