// Laying out the controls for the window's size, and minimising.
#include "tests/support/viewer/ViewerHarness.h"

#include "viewer/AutoSizeLabel.h"
#include "viewer/CommandButton.h"
#include "viewer/DrawingBox.h"
#include "viewer/ImageBox.h"
#include "viewer/PathLabel.h"
#include "viewer/PictureSelector.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::TempFolder;
using viewertest::Viewer;

// Input and expected results of one layout. In the rows below, Label2 stands on the bottom edge,
// so its top is the form's height less its own. The bar's height is 17 less than that top, Label1
// gets the form's width less 41, and the fitting area is 17 less than the form in both directions.
// For 800 by 600 and a label 17 high that gives 583, 566, 759, 783 and 583.
struct LayoutCase {
    int width;
    int height;
    // An input like the two sizes above it; the five fields after it are what the layout has to
    // produce.
    int label2Height;
    int label2Top;
    int scrollHeight;
    int label1Width;
    int fitWidth;
    int fitHeight;
};

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, FitsTheControlsToTheInnerArea) {
    const LayoutCase& c = GetParam();
    TempFolder folder;
    viewertest::writeSolid(folder, "a.bmp", 8, 8, Qt::cyan);
    Viewer viewer(folder);
    viewer::Form1& form = *viewer.form;
    form.Form_Load();
    form.resize(c.width, c.height);
    // The label's height has to be set before Form_Resize, which works with the height it finds:
    // 23 instead of 17 moves the label's top from 583 to 577 and shortens the bar from 566 to 560,
    // while FitHeight stays at 583.
    form.Label2->resize(form.Label2->width(), c.label2Height);
    form.Form_Resize();

    EXPECT_EQ(form.Label2->y(), c.label2Top);
    EXPECT_EQ(form.VScroll1->height(), c.scrollHeight);
    EXPECT_EQ(form.Label1->width(), c.label1Width);
    EXPECT_EQ(form.FitWidth, c.fitWidth);
    EXPECT_EQ(form.FitHeight, c.fitHeight);
    // Nothing else moves.
    EXPECT_EQ(form.Command1->geometry(), QRect(0, 0, 41, 17));
    EXPECT_EQ(form.Label1->pos(), QPoint(40, 0));
    EXPECT_EQ(form.Label1->height(), 17);
    EXPECT_EQ(form.VScroll1->pos(), QPoint(0, 16));
    EXPECT_EQ(form.VScroll1->width(), 17);
    EXPECT_EQ(form.Label2->x(), 0);
    EXPECT_EQ(form.Picture1->pos(), QPoint(16, 16));
    EXPECT_EQ(form.Picture2->pos(), QPoint(16, 504));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Layout,
                         testing::Values(LayoutCase{800, 600, 17, 583, 566, 759, 783, 583},
                                         // The count label's height at the time of the layout
                                         LayoutCase{800, 600, 23, 577, 560, 759, 783, 583},
                                         LayoutCase{1920, 1080, 17, 1063, 1046, 1879, 1903, 1063},
                                         LayoutCase{495, 577, 17, 560, 543, 454, 478, 560}));

TEST(LayoutTest, TheCountLabelSizesItselfToItsText) {
    TempFolder folder;
    Viewer viewer(folder);
    viewer::AutoSizeLabel& label = *viewer.form->Label2;
    label.setCaption("1");
    const QSize one = label.size();
    label.setCaption("1000");
    EXPECT_GT(label.width(), one.width());
    EXPECT_EQ(label.height(), one.height());
    // The label grows from a fixed top left corner. This is its place before any layout has moved
    // it to the bottom edge.
    EXPECT_EQ(label.pos(), QPoint(0, 408));
}

// The path has 310 characters, far more than fit. The caption keeps all of them, and only the
// shown text loses its beginning, so that the file name at the end stays readable.
TEST(LayoutTest, APathTooLongForItsLabelIsCutAtItsLeftEnd) {
    TempFolder folder;
    Viewer viewer(folder);
    viewer::PathLabel& label = *viewer.form->Label1;
    const QString path =
        "/home/anna/" + QString("Sehr lange Ordnernamen/").repeated(12) + "Urlaub am Meer 2024.jpg";
    label.setCaption(path);
    EXPECT_EQ(label.caption(), path);
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.endsWith("Urlaub am Meer 2024.jpg")) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
    // Measured in the label's own font against the contents rectangle, which leaves out the frame,
    // so the ellipsis has to fit as well.
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());

    // A short path set after a long one has to come back whole, with nothing left over from the
    // earlier cut.
    label.setCaption("/kurz.jpg");
    EXPECT_EQ(label.shownText(), "/kurz.jpg");
}

// Starts the form on three pictures and waits until it is on the screen. A failed assertion in
// SetUp makes GoogleTest skip the test body, so no test goes on with a window that never appeared.
class ShownLayout : public testing::Test {
  protected:
    void SetUp() override {
        viewertest::writeNumberedPictures(
            folder, 3, {40, 30}, [](int i) { return QColor(40 * i, 0, 0); }, 1'200'000'000);
        viewer = std::make_unique<Viewer>(folder);
        viewer->form->start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->form.get()));
    }
    TempFolder folder;
    // Declared after the folder and so destroyed before it: the form is gone by the time its
    // pictures' folder is.
    std::unique_ptr<Viewer> viewer;
};

TEST_F(ShownLayout, ShowsMaximisedAndLaysOutOnce) {
    viewer::Form1& form = *viewer->form;
    EXPECT_EQ(form.WindowState(), viewer::Form1::State::Maximized);
    // Taken from the form's real size, because the size of a maximised window depends on the
    // screen.
    EXPECT_EQ(form.FitWidth, form.width() - 17);
    EXPECT_EQ(form.FitHeight, form.height() - 17);
    EXPECT_EQ(viewer->pictures.loads.size(), 1u) << "one layout, one display at startup";
    EXPECT_EQ(form.normalGeometry(), QRect(111, 103, 495, 577));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.windowTitle(), "Lumenkranz");
}

TEST_F(ShownLayout, MinimisingAdvancesAndComesBackMaximised) {
    viewer::Form1& form = *viewer->form;
    // The form starts on picture 1 of 3, so three minimises lead to 2, to 3 and around to 1 again.
    for (const int expected : {2, 3, 1}) {
        const std::size_t loads = viewer->pictures.loads.size();
        // As the window manager does it: the platform window is minimised and tells the widget.
        form.windowHandle()->setWindowStates(Qt::WindowMinimized);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.VScroll1->value() == expected; }));
        // The value is already right here; the extra wait gives a second, unwanted step the time
        // to show itself.
        QTest::qWait(50);
        EXPECT_EQ(form.VScroll1->value(), expected) << "advanced once only";
        EXPECT_EQ(form.WindowState(), viewer::Form1::State::Maximized);
        // Shown once while minimised, and once by the layout after maximising.
        EXPECT_EQ(viewer->pictures.loads.size(), loads + 2);
        EXPECT_EQ(form.Label1->caption().toStdString(),
                  folder / viewertest::numberedName(expected));
    }
}

TEST_F(ShownLayout, AChangeThatLeavesSizeAndStateAsTheyWereRaisesNothing) {
    viewer::Form1& form = *viewer->form;
    const std::size_t loads = viewer->pictures.loads.size();
    // Neither call changes anything: the size is the current one and the window is already
    // maximised. A layout set off by either would load the picture again.
    form.resize(form.size());
    form.setWindowState(Qt::WindowMaximized);
    QTest::qWait(20);
    EXPECT_EQ(viewer->pictures.loads.size(), loads);
    // The window has to leave the maximised state before a size of its own can hold. The new
    // layout then gives 600 - 17 = 583 and 400 - 17 = 383.
    form.setWindowState(Qt::WindowNoState);
    form.resize(600, 400);
    QTest::qWait(20);
    EXPECT_GT(viewer->pictures.loads.size(), loads);
    EXPECT_EQ(form.FitWidth, 583);
    EXPECT_EQ(form.FitHeight, 383);
}

// The box around the pixels of `image` inside `area` that differ from `background`.
QRect inkIn(const QImage& image, QRect area, QRgb background) {
    // Starts as a null rectangle, which uniting replaces by the first pixel found. If nothing
    // differs it stays null, and callers test that with isEmpty(). An area without columns or rows
    // also ends this way, since right() and bottom() are inclusive and lie before left() and
    // top().
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != background) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// The ink of `text` drawn freely, in the label's font and colours, at `ratio` device pixels per
// pixel.
QSize freeInkOf(const QString& text, const QLabel& label, qreal ratio) {
    // Draws the text with nothing near enough to cut it: 10 pixels free on either side and a
    // line's height above and below. The size of its ink is the measure for the text in the label.
    const QFontMetrics metrics(label.font());
    const QSize room(metrics.horizontalAdvance(text) + 20, 3 * metrics.height());
    QImage image(room * ratio, QImage::Format_RGB32);
    // Set before painting, so that the painter works in the label's units and the glyphs come out
    // at the same device size as in a grab of the label.
    image.setDevicePixelRatio(ratio);
    image.fill(label.palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(label.palette().color(QPalette::WindowText));
    painter.drawText(QPoint(10, metrics.height() + metrics.ascent()), text);
    painter.end();
    // The corner pixel lies outside the text and so gives the background colour as the image
    // really holds it.
    return inkIn(image, image.rect(), image.pixel(0, 0)).size();
}

// The columns of `image` that are `colour` from top to bottom.
std::vector<int> fullColumns(const QImage& image, QRgb colour) {
    // Filled from left to right, so callers can take front() and back() as the outermost columns.
    // One pixel of another colour rules a column out and ends its scan.
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        bool full = true;
        for (int y = 0; y < image.height() && full; ++y) {
            full = image.pixel(x, y) == colour;
        }
        if (full) {
            columns.push_back(x);
        }
    }
    return columns;
}

// The rows of `image` that are `colour` from left to right.
std::vector<int> fullRows(const QImage& image, QRgb colour) {
    // The quarter turn is clockwise and makes the bottom row the first column, so the numbers
    // count from the bottom. For the checks on the first and last row this makes no difference.
    return fullColumns(image.transformed(QTransform().rotate(90)), colour);
}

// Drawn as it is on the screen, the count label shows its whole text between the lines of its
// border, on one line, whatever the number of digits, and stays where it is.
TEST(LayoutTest, TheCountLabelShowsItsWholeTextInsideItsBorderOnOneLine) {
    TempFolder folder;
    Viewer viewer(folder);
    viewer::AutoSizeLabel& label = *viewer.form->Label2;
    const QPoint place = label.pos();
    label.setCaption("1");
    const int height = label.height();
    // The captions grow, shrink back to one digit and grow again, so a width kept from a longer
    // caption or a height that follows the text would be noticed.
    for (const QString caption : {"1", "47", "1000", "1", "88888"}) {
        SCOPED_TRACE(caption.toStdString());
        label.setCaption(caption);
        EXPECT_EQ(label.pos(), place);
        EXPECT_EQ(label.height(), height);
        EXPECT_LT(label.height(), 2 * label.fontMetrics().lineSpacing()) << "one line high";

        // RGB32 pixels read back as opaque, which lets them be compared directly with the rgb() of
        // the palette's colours.
        const QImage shot = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = shot.devicePixelRatio();
        ASSERT_EQ(shot.size(), label.size() * ratio);
        // The border's lines run from top to bottom in the text colour, as thick as a pixel is.
        const std::vector<int> lines =
            fullColumns(shot, label.palette().color(QPalette::WindowText).rgb());
        const int thickness = qRound(ratio);
        // Has to hold before the indexing below. At a ratio of 2 and a width of w the border gives
        // the columns 0, 1, w - 2 and w - 1, so left becomes 2 and right w - 3.
        ASSERT_GE(lines.size(), 2u * thickness) << "no border on both sides";
        const int left = lines.front() + thickness, right = lines.back() - thickness;
        EXPECT_EQ(lines[thickness - 1], left - 1);
        EXPECT_EQ(lines[lines.size() - thickness], right + 1);
        // So do the top and bottom lines, from the left edge to the right.
        const std::vector<int> rows =
            fullRows(shot, label.palette().color(QPalette::WindowText).rgb());
        EXPECT_EQ(lines.front(), 0);
        EXPECT_EQ(lines.back(), shot.width() - 1);
        ASSERT_GE(rows.size(), 2u * thickness) << "no border at the top and the bottom";
        EXPECT_EQ(rows.front(), 0);
        EXPECT_EQ(rows.back(), shot.height() - 1);
        const QRect between(QPoint(left, thickness), QPoint(right, shot.height() - 1 - thickness));
        const QRgb background = label.palette().color(QPalette::Window).rgb();
        EXPECT_EQ(shot.pixel(between.topLeft()), background);
        // All of the text's ink between the lines, and nothing beyond them.
        const QRect ink = inkIn(shot, between, background);
        ASSERT_FALSE(ink.isEmpty());
        // With the lines on the outermost columns, this area and the next one have no columns, and
        // inkIn returns an empty box for them.
        EXPECT_TRUE(inkIn(shot, QRect(0, 0, lines.front(), shot.height()), background).isEmpty());
        EXPECT_TRUE(
            inkIn(shot, QRect(QPoint(lines.back() + 1, 0), shot.rect().bottomRight()), background)
                .isEmpty());
        // Strictly greater: at least one column of background has to separate the text from the
        // line.
        EXPECT_GT(ink.left(), left) << "the text touches the left line";
        EXPECT_LT(ink.right(), right) << "the text touches the right line";
        // A digit cut off at a side, the top or the bottom would leave less ink than the same text
        // drawn freely.
        const QSize whole = freeInkOf(caption, label, ratio);
        EXPECT_EQ(ink.width(), whole.width()) << "text cut off";
        EXPECT_EQ(ink.height(), whole.height()) << "text cut off";
    }
}

// The path label draws its border on all four sides and its text inside it, against the right
// line but not touching it, also when the text is cut.
TEST(LayoutTest, ThePathLabelShowsItsTextInsideItsBorderAgainstTheRight) {
    TempFolder folder;
    Viewer viewer(folder);
    viewer::PathLabel& label = *viewer.form->Label1;
    const QString longPath = "/home/anna/" + QString("Ordner/").repeated(60) + "bild.jpg";
    // The long path has 439 characters and has to be cut; the short one fits. Both have to end at
    // the right line.
    for (const QString& caption : {QString("/kurz.jpg"), longPath}) {
        SCOPED_TRACE(caption.toStdString());
        label.setCaption(caption);
        const QImage shot = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = shot.devicePixelRatio();
        const QRgb line = label.palette().color(QPalette::WindowText).rgb();
        const std::vector<int> columns = fullColumns(shot, line);
        const std::vector<int> rows = fullRows(shot, line);
        ASSERT_FALSE(columns.empty());
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(columns.front(), 0);
        EXPECT_EQ(columns.back(), shot.width() - 1);
        EXPECT_EQ(rows.front(), 0);
        EXPECT_EQ(rows.back(), shot.height() - 1);
        const int thickness = qRound(ratio);
        const QRect between(QPoint(thickness, thickness),
                            QPoint(shot.width() - 1 - thickness, shot.height() - 1 - thickness));
        const QRect ink = inkIn(shot, between, label.palette().color(QPalette::Window).rgb());
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.left(), between.left()) << "the text touches the left line";
        EXPECT_LT(ink.right(), between.right()) << "the text touches the right line";
        // Allows a gap of up to 8 pixels to the right line, scaled to device pixels: 16 at a ratio
        // of 2.
        EXPECT_GE(ink.right(), between.right() - qRound(8 * ratio)) << "not against the right";
    }
}

TEST(LayoutTest, MinimisingWithOnePictureKeepsItAndShowsItAgainOnce) {
    TempFolder folder;
    viewertest::writeSolid(folder, "only.bmp", 30, 20, Qt::magenta);
    Viewer viewer(folder);
    viewer::Form1& form = *viewer.form;
    form.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Both spies and the count of loads start after the startup display, so they see only what the
    // minimise sets off.
    QSignalSpy changes(form.VScroll1, &viewer::PictureSelector::changed);
    QSignalSpy scrolls(form.VScroll1, &viewer::PictureSelector::scrolled);
    const std::size_t loads = viewer.pictures.loads.size();

    // As the window manager does it: the platform window is minimised and tells the widget.
    form.windowHandle()->setWindowStates(Qt::WindowMinimized);
    // With one picture the value stays at 1 and cannot tell when the minimise has been handled, so
    // the wait is for the load that follows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.pictures.loads.size() > loads; }));
    QTest::qWait(50);
    EXPECT_EQ(form.VScroll1->value(), 1);
    EXPECT_EQ(changes.count(), 0) << "the step to the next picture lands where it was";
    EXPECT_EQ(scrolls.count(), 0);
    EXPECT_EQ(form.WindowState(), viewer::Form1::State::Maximized);
    // Shown again once, by the layout after maximising.
    ASSERT_EQ(viewer.pictures.loads.size(), loads + 1);
    EXPECT_EQ(viewer.pictures.loads.back(), folder / "only.bmp");
    EXPECT_EQ(form.Label1->caption().toStdString(), folder / "only.bmp");
}

// Some window managers report a minimise twice on its way: it still advances one picture.
TEST_F(ShownLayout, AMinimiseReportedAgainBeforeTheWindowIsBackAdvancesOnce) {
    viewer::Form1& form = *viewer->form;
    form.windowHandle()->setWindowStates(Qt::WindowMinimized);
    form.windowHandle()->setWindowStates(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.VScroll1->value() != 1; }));
    // The value changes while the window is still on its way. The next minimise counts as a new
    // one only once the window is back, so both the state and the exposure are awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return form.WindowState() == viewer::Form1::State::Maximized &&
               form.windowHandle()->isExposed();
    }));
    QTest::qWait(50);
    EXPECT_EQ(form.VScroll1->value(), 2);
    // Back on the screen, the next minimise is a new one.
    form.windowHandle()->setWindowStates(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.VScroll1->value() == 3; }));
    QTest::qWait(50);
    EXPECT_EQ(form.VScroll1->value(), 3);
    EXPECT_EQ(form.WindowState(), viewer::Form1::State::Maximized);
}

} // namespace
