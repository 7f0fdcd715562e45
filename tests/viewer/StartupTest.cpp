// What the window does when it starts: the catalogue, the boxes, the selector and the placard.
#include "tests/support/viewer/ViewerHarness.h"

#include "viewer/AutoSizeLabel.h"
#include "viewer/DrawingBox.h"
#include "viewer/PathLabel.h"
#include "viewer/PictureSelector.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

using testsupport::TempFolder;
using viewertest::Viewer;

// Encodes one small picture and writes its bytes under every name, which spares the encoding of a
// thousand pictures. The names run from p0001.bmp upwards.
void makeBmps(const TempFolder& folder, int count) {
    const std::string bytes =
        testsupport::readFile(viewertest::writeSolid(folder, "template.bmp", 2, 2, Qt::gray));
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%04d.bmp", i);
        folder.write(name, bytes);
    }
    // The template is a picture too: left in place, it would turn a folder of exactly 1000 into
    // 1001 and bring up the notice.
    std::filesystem::remove(folder / "template.bmp");
}

// The harness reports the requested end as an exception, so the test can go on after the point
// where the program would be gone and look at what was left behind.
TEST(StartupTest, AnEmptyFolderGivesOnlyTheErrorBoxAndTheEnd) {
    TempFolder folder;
    folder.write("notes.txt", "no pictures here");
    Viewer viewer(folder);
    try {
        viewer.form->Form_Load();
        // Reached when Form_Load returns normally; FAIL also leaves the test, so the checks below
        // do not run on a form that went on loading.
        FAIL() << "the process should have ended";
    } catch (const viewertest::EndRequested& end) {
        EXPECT_EQ(end.status, 0);
    }
    ASSERT_EQ(viewer.messages.boxes.size(), 1u);
    EXPECT_EQ(viewer.messages.boxes[0].title, "Fehler");
    EXPECT_EQ(viewer.messages.boxes[0].text, "Es wurden keine Grafiken gefunden.");
    EXPECT_FALSE(viewer.messages.boxes[0].windowVisible);
    EXPECT_FALSE(viewer.form->isVisible());
    // "1" is the label's text before loading sets the count.
    EXPECT_EQ(viewer.form->Label2->text(), "1") << "no step after the end ran";
}

// Ends the process with status 3 as soon as any window of it is shown.
class FailWhenAWindowShows final : public QObject {
  protected:
    // Installed on the application, the filter sees the events of its widgets before they do.
    // Child widgets get show events too, hence the test for isWindow. Returning false lets the
    // event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            std::fprintf(stderr, "a window was shown: %s\n", watched->metaObject()->className());
            // _Exit ends the process at once, without destructors or exit handlers. Status 3
            // differs from the 0 that the test expects, so a shown window cannot pass for a proper
            // end.
            std::_Exit(3);
        }
        return false;
    }
};

// Here the real ProcessEnd is used, so the form runs in a child process. The box is observed
// through stderr, where RecordingMessages prints its title and text for the pattern to match. If
// start() returned instead of ending the process, EXPECT_EXIT would fail.
TEST(StartupTest, AnEmptyFolderEndsTheRealProcessBeforeAnyWindowShows) {
    TempFolder folder;
    EXPECT_EXIT(
        {
            FailWhenAWindowShows guard;
            QApplication::instance()->installEventFilter(&guard);
            viewertest::FilesIn files(folder.path());
            viewertest::CountingLoader pictures;
            viewertest::RecordingMessages messages;
            host::ProcessEnd end;
            viewer::Form1 form({files, pictures, messages, end});
            messages.window = &form;
            form.start();
        },
        testing::ExitedWithCode(0), "message box Fehler: Es wurden keine Grafiken gefunden.");
}

TEST(StartupTest, MoreThanTheLimitGivesTheNoticeBeforeTheWindow) {
    TempFolder folder;
    // One more than the limit is the smallest number that must bring the notice;
    // ExactlyTheLimitGivesNoBox checks the other side of the boundary.
    makeBmps(folder, 1001);
    Viewer viewer(folder);
    viewer.form->start();
    ASSERT_EQ(viewer.messages.boxes.size(), 1u);
    EXPECT_EQ(viewer.messages.boxes[0].title, "Hinweis");
    EXPECT_EQ(viewer.messages.boxes[0].text,
              "Es wurden mehr als 1000 Grafiken gefunden, es können aber maximal nur 1000 "
              "Grafiken angezeigt werden. Bei der Anzeige jetzt wurden die Grafiken, die zu viel "
              "waren, weggelassen.");
    // The visibility was recorded while the box was being shown, whereas the next check looks at
    // the window after start() has returned.
    EXPECT_FALSE(viewer.messages.boxes[0].windowVisible);
    EXPECT_TRUE(viewer.form->isVisible());
    EXPECT_EQ(viewer.form->Label2->text(), "1000");
    EXPECT_EQ(viewer.form->VScroll1->minimum(), 1);
    EXPECT_EQ(viewer.form->VScroll1->maximum(), 1000);
    EXPECT_EQ(viewer.form->VScroll1->value(), 1);
}

TEST(StartupTest, ExactlyTheLimitGivesNoBox) {
    TempFolder folder;
    makeBmps(folder, 1000);
    Viewer viewer(folder);
    viewer.form->start();
    EXPECT_TRUE(viewer.messages.boxes.empty());
    EXPECT_EQ(viewer.form->Label2->text(), "1000");
}

TEST(StartupTest, OnePictureGivesNoBoxAndARangeOfOne) {
    TempFolder folder;
    viewertest::writeSolid(folder, "only.jpg", 8, 8, Qt::yellow);
    Viewer viewer(folder);
    viewer.form->start();
    EXPECT_TRUE(viewer.messages.boxes.empty());
    EXPECT_EQ(viewer.form->Label2->text(), "1");
    EXPECT_EQ(viewer.form->VScroll1->minimum(), 1);
    EXPECT_EQ(viewer.form->VScroll1->maximum(), 1);
}

TEST(StartupTest, TheFirstPictureShownIsTheOldest) {
    TempFolder folder;
    // Scan order: a.bmp, b.dib, c.jpg, d.gif would come first; the oldest is the jpg.
    for (const auto& [name, minutes] :
         std::vector<std::pair<std::string, int>>{{"a.bmp", 30}, {"c.jpg", 10}, {"b.dib", 20}}) {
        // The format is given, so c.jpg holds BMP data despite its name; left out, writeSolid
        // would have chosen JPEG for it.
        const std::string path = viewertest::writeSolid(folder, name, 8, 8, Qt::cyan, "BMP");
        // c.jpg gets 600 seconds past the base time, b.dib 1200 and a.bmp 1800, so the order by
        // age is the reverse of the order by name.
        testsupport::setModificationTime(path, 1'500'000'000 + 60 * minutes);
    }
    Viewer viewer(folder);
    viewer.form->start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.form.get()));
    EXPECT_EQ(viewer.form->Label1->caption().toStdString(), folder / "c.jpg");
    // An assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_FALSE(viewer.pictures.loads.empty());
    EXPECT_EQ(viewer.pictures.loads.front(), folder / "c.jpg");
}

TEST(StartupTest, NothingIsShownOrLoadedDuringLoad) {
    TempFolder folder;
    viewertest::writeSolid(folder, "a.bmp", 8, 8, Qt::cyan);
    Viewer viewer(folder);
    // Form_Load is called directly, as start() would go on to show the window.
    viewer.form->Form_Load();
    EXPECT_TRUE(viewer.pictures.loads.empty());
    EXPECT_TRUE(viewer.form->Label1->caption().isEmpty());
    EXPECT_FALSE(viewer.form->isVisible());
}

TEST(StartupTest, ThePlacardIsExactlyOneLineOfItsText) {
    TempFolder folder;
    viewertest::writeSolid(folder, "a.bmp", 8, 8, Qt::cyan);
    Viewer viewer(folder);
    viewer.form->Form_Load();
    const viewer::DrawingBox& box = *viewer.form->Picture2;
    // The expected size is measured with the box's own font, so the test holds whatever font the
    // platform supplies.
    const QFontMetrics metrics(box.font());
    const QString text = "Das Bild konnte nicht angezeigt werden.";
    EXPECT_EQ(box.boxWidth(), static_cast<float>(metrics.horizontalAdvance(text)));
    EXPECT_EQ(box.boxHeight(), static_cast<float>(metrics.height()));
    EXPECT_TRUE(box.isHidden());

    const host::Picture placard = box.drawnPicture();
    EXPECT_EQ(placard.naturalSize, QSize(metrics.horizontalAdvance(text), metrics.height()));
    // The text begins at the top-left corner: ink in the first few columns.
    const QImage& image = placard.image;
    // The bottom right corner serves as background: the text ends in a full stop, which stands
    // above the lowest row.
    const QColor background = image.pixelColor(image.width() - 1, image.height() - 1);
    bool inkAtLeft = false;
    for (int y = 0; y < image.height(); ++y) {
        // The image is counted in device pixels, so four columns of the window are eight in the
        // image at a ratio of 2.
        for (int x = 0; x < 4 * image.devicePixelRatio(); ++x) {
            inkAtLeft = inkAtLeft || image.pixelColor(x, y) != background;
        }
    }
    EXPECT_TRUE(inkAtLeft);
}

// Looks at the form from inside the message box, since after start() the order of the steps can no
// longer be seen.
TEST(StartupTest, TheNoticeComesBeforeTheSelectorAndTheCountAreSet) {
    TempFolder folder;
    makeBmps(folder, 1001);
    Viewer viewer(folder);
    int maximumWhileShown = 0;
    QString countWhileShown;
    // Runs while the box is being shown and copies the form's state at that moment. The captured
    // variables and the viewer must outlive start(), which makes the call.
    viewer.messages.whileShown = [&](const viewertest::RecordingMessages::Box&) {
        maximumWhileShown = viewer.form->VScroll1->maximum();
        countWhileShown = viewer.form->Label2->text();
    };
    viewer.form->start();
    ASSERT_EQ(viewer.messages.boxes.size(), 1u);
    ASSERT_EQ(viewer.messages.boxes[0].title, "Hinweis");
    // 1 and "1" are the values from before the catalogue's count is put in; 1000 here would mean
    // that the selector was set first.
    EXPECT_EQ(maximumWhileShown, 1);
    EXPECT_EQ(countWhileShown, "1");
    EXPECT_EQ(viewer.form->VScroll1->maximum(), 1000);
    EXPECT_EQ(viewer.form->Label2->text(), "1000");
}

} // namespace
