// Stepping through the pictures: keys, wheel, dragging the thumb, and the wrapping steps.
#include "tests/support/viewer/ViewerHarness.h"

#include "viewer/CommandButton.h"
#include "viewer/ImageBox.h"
#include "viewer/PathLabel.h"
#include "viewer/PictureSelector.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using testsupport::TempFolder;
using viewertest::Viewer;

// Where `part` of the selector lies, as its style draws it.
QRect partOf(const viewer::PictureSelector& bar, QStyle::SubControl part) {
    // The style works out the rectangle from this option, so it has to carry the bar's current
    // range, position and steps; the thumb's place and length follow from them. The result is in
    // the bar's own coordinates and can be used for mouse events as it is.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    // initFrom does not set this, and the option starts out horizontal.
    option.orientation = Qt::Vertical;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.subControls = QStyle::SC_All;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

// Each test calls start() itself, because the number of pictures decides where the steps end or
// wrap.
class Navigation : public testing::Test {
  protected:
    void start(int count) {
        // The index goes into the red channel. From 26 on, 10 * i would pass 255, the highest
        // value a channel can take.
        viewertest::writeNumberedPictures(
            folder, count, {20, 20}, [](int i) { return QColor(10 * i, 100, 0); }, 1'300'000'000);
        viewer = std::make_unique<Viewer>(folder);
        viewer->form->start();
        // Active, not just exposed: without an active window QApplication has no focus widget, and
        // the keyboard tests need one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(viewer->form.get()));
    }
    viewer::Form1& form() { return *viewer->form; }
    std::size_t loads() const { return viewer->pictures.loads.size(); }
    std::string shownPath() const { return viewer->form->Label1->caption().toStdString(); }
    std::string path(int i) const { return folder / (viewertest::numberedName(i)); }

    TempFolder folder;
    std::unique_ptr<Viewer> viewer;
};

TEST_F(Navigation, DownSelectsTheSecondPictureWithoutAClick) {
    start(3);
    ASSERT_EQ(QApplication::focusWidget(), form().VScroll1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(form().VScroll1->value(), 2);
    EXPECT_EQ(shownPath(), path(2));
    EXPECT_EQ(viewer->pictures.loads.back(), path(2));
}

TEST_F(Navigation, KeysStepByOneAndStopAtTheEnds) {
    start(3);
    QWidget* bar = form().VScroll1;
    QTest::keyClick(bar, Qt::Key_Up);
    EXPECT_EQ(form().VScroll1->value(), 1);
    // Counted after the first Up, so the second one alone is checked for a needless load.
    const std::size_t atStart = loads();
    QTest::keyClick(bar, Qt::Key_Up);
    EXPECT_EQ(loads(), atStart) << "no change at the first picture, nothing shown again";
    // Page keys move by one picture like the arrows: 1 to 2, then 3, where Down has no effect, and
    // PageUp back to 2.
    QTest::keyClick(bar, Qt::Key_PageDown);
    EXPECT_EQ(form().VScroll1->value(), 2);
    QTest::keyClick(bar, Qt::Key_PageDown);
    QTest::keyClick(bar, Qt::Key_Down);
    EXPECT_EQ(form().VScroll1->value(), 3);
    QTest::keyClick(bar, Qt::Key_PageUp);
    EXPECT_EQ(form().VScroll1->value(), 2);
}

// LastBild goes one picture back, not to the last one: from 4, two calls give 2. Unlike the keys,
// both methods wrap, from 5 to 1 and from 1 to 5.
TEST_F(Navigation, NextAndLastWrapAround) {
    start(5);
    form().VScroll1->setValue(3);
    form().NextBild();
    EXPECT_EQ(form().VScroll1->value(), 4);
    form().LastBild();
    form().LastBild();
    EXPECT_EQ(form().VScroll1->value(), 2);

    form().VScroll1->setValue(5);
    form().NextBild();
    EXPECT_EQ(form().VScroll1->value(), 1);
    EXPECT_EQ(shownPath(), path(1));
    form().LastBild();
    EXPECT_EQ(form().VScroll1->value(), 5);
    EXPECT_EQ(shownPath(), path(5));
}

// The wrapping step from the only picture leads back to itself, so the value does not change and
// nothing is loaded.
TEST_F(Navigation, WithOnePictureNothingChangesOrShowsAgain) {
    start(1);
    const std::size_t before = loads();
    form().NextBild();
    form().LastBild();
    EXPECT_EQ(form().VScroll1->value(), 1);
    EXPECT_EQ(loads(), before);
}

TEST_F(Navigation, OneWheelNotchMovesOnePicture) {
    start(4);
    const QPoint centre = form().VScroll1->rect().center();
    // Qt counts wheel turns in eighths of a degree, and 120 is one notch of a usual mouse. A
    // negative value turns towards the user and raises the selector's value.
    QWheelEvent towardsUser(centre, form().VScroll1->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form().VScroll1, &towardsUser);
    EXPECT_EQ(form().VScroll1->value(), 2);
    QWheelEvent awayFromUser(centre, form().VScroll1->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form().VScroll1, &awayFromUser);
    EXPECT_EQ(form().VScroll1->value(), 1);
}

TEST_F(Navigation, DraggingTheThumbShowsEachPictureBeforeRelease) {
    start(6);
    viewer::PictureSelector& bar = *form().VScroll1;
    // Both are measured before the press, since the thumb's rectangle changes as soon as the value
    // does.
    const QRect thumb = partOf(bar, QStyle::SC_ScrollBarSlider);
    const QRect groove = partOf(bar, QStyle::SC_ScrollBarGroove);
    QPoint at = thumb.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
    ASSERT_TRUE(bar.isSliderDown());

    // Holds the starting picture as well, which is why the loads are compared with one less than
    // its size: a drag through all of 1 to 6 gives six entries and five loads.
    std::vector<int> seen = {bar.value()};
    const std::size_t before = loads();
    for (int step = 1; step <= 12; ++step) {
        // Twelve moves spread over the thumb's free travel, always reckoned from its starting
        // place. Multiplying before dividing matters in whole numbers: for a travel of 300 the
        // first move goes 25 pixels, whereas 1 / 12 alone would be 0.
        at.setY(thumb.center().y() + (groove.height() - thumb.height()) * step / 12);
        // A move has no button of its own; the held one is given only in the set of buttons, as Qt
        // reports a drag.
        QMouseEvent move(QEvent::MouseMove, at, bar.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
        if (seen.empty() || seen.back() != bar.value()) {
            seen.push_back(bar.value());
            EXPECT_EQ(shownPath(), path(bar.value())) << "shown while dragging";
        }
    }
    EXPECT_EQ(seen.back(), 6);
    EXPECT_GE(seen.size(), 4u) << "intermediate pictures are shown";
    EXPECT_EQ(loads() - before, seen.size() - 1) << "one display per movement to a new picture";

    QMouseEvent release(QEvent::MouseButtonRelease, at, bar.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &release);
    EXPECT_EQ(bar.value(), 6);
}

// Two Tabs come back to the start, so no other control lies between; Backtab then goes around the
// same ring the other way.
TEST_F(Navigation, TabMovesBetweenTheSelectorAndTheButtonOnly) {
    start(2);
    ASSERT_EQ(QApplication::focusWidget(), form().VScroll1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form().Command1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form().VScroll1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), form().Command1);
}

TEST_F(Navigation, ClickingThePictureOrALabelDoesNothing) {
    start(3);
    const std::size_t before = loads();
    QTest::mouseClick(form().Picture1, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(5, 5));
    QTest::mouseClick(form().Label1, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(5, 5));
    EXPECT_EQ(form().VScroll1->value(), 1);
    EXPECT_EQ(loads(), before);
    // The clicks must not take the focus either, or the arrow keys would stop reaching the
    // selector.
    EXPECT_EQ(QApplication::focusWidget(), form().VScroll1);
}

TEST_F(Navigation, AnArrowClickAtTheEndChangesNothing) {
    start(3);
    viewer::PictureSelector& bar = *form().VScroll1;
    struct End {
        const char* name;
        QStyle::SubControl arrow;
        int last;
    };
    for (const End& end : {End{"down arrow at the maximum", QStyle::SC_ScrollBarAddLine, 3},
                           End{"up arrow at the minimum", QStyle::SC_ScrollBarSubLine, 1}}) {
        SCOPED_TRACE(end.name);
        const QPoint arrow = partOf(bar, end.arrow).center();
        // Starting from the middle, the first click has to reach the end: 2 to 3 or 2 to 1. This
        // proves that the point lies on the arrow; a click that missed would also change nothing
        // afterwards.
        bar.setValue(2);
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::KeyboardModifiers(), arrow);
        ASSERT_EQ(bar.value(), end.last) << "the click hits the arrow";

        // Created after the first click, so that its step is not counted.
        QSignalSpy changes(&bar, &viewer::PictureSelector::changed);
        QSignalSpy scrolls(&bar, &viewer::PictureSelector::scrolled);
        const std::size_t before = loads();
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::KeyboardModifiers(), arrow);
        EXPECT_EQ(bar.value(), end.last);
        EXPECT_EQ(changes.count(), 0);
        EXPECT_EQ(scrolls.count(), 0);
        EXPECT_EQ(loads(), before) << "no picture loaded";
        EXPECT_EQ(shownPath(), path(end.last));
    }
}

} // namespace
