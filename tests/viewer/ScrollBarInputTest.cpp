// The picture selector's own input beyond the arrow and page keys: Home and End go to the first
// and last picture; a right click opens no menu, whose entries Qt would show in English.
#include "tests/viewer/ViewerHarness.h"

#include "viewer/PictureSelector.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testsupport::TempFolder;
using viewertest::Viewer;

struct ShownSelector {
    ShownSelector() {
        viewertest::writeNumberedPictures(
            folder, 5, {20, 20}, [](int i) { return QColor(10 * i, 100, 0); }, 1'300'000'000);
        viewer = std::make_unique<Viewer>(folder);
        viewer->form->start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer->form.get()));
    }
    viewer::PictureSelector& bar() { return *viewer->form->VScroll1; }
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
