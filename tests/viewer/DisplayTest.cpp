// Showing the selected picture: loading, the placard, and the fitting into the fit area.
#include "tests/support/viewer/ViewerHarness.h"

#include "viewer/DrawingBox.h"
#include "viewer/ImageBox.h"
#include "viewer/PathLabel.h"
#include "viewer/PictureSelector.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using testsupport::TempFolder;
using viewertest::Viewer;

// A folder whose pictures are ordered by their modification times as listed.
struct Pictures {
    TempFolder folder;
    void add(const std::string& name, int width, int height, QColor colour = Qt::red) {
        const std::string path = viewertest::writeSolid(folder, name, width, height, colour);
        testsupport::setModificationTime(path, 1'000'000'000 + 60 * count++);
    }
    void addBroken(const std::string& name) {
        const std::string path = folder.write(name, "no picture in here");
        testsupport::setModificationTime(path, 1'000'000'000 + 60 * count++);
    }
    int count = 0;
};

// Loads the window over the folder and shows its first picture in a fit area of 300 by 200.
viewer::Form1& showInThreeHundredByTwoHundred(Viewer& viewer) {
    viewer::Form1& form = *viewer.form;
    form.Form_Load();
    form.FitWidth = 300;
    form.FitHeight = 200;
    form.VScroll1_Change();
    return form;
}

struct FitCase {
    const char* name;
    int width; // 0: a file that holds no picture, shown as the placard
    int height;
    float fittedWidth; // for the placard: computed from its real size
    float fittedHeight;
};

class WorkedExample : public testing::TestWithParam<FitCase> {};

TEST_P(WorkedExample, FitsIntoThreeHundredByTwoHundred) {
    const FitCase& fit = GetParam();
    Pictures pictures;
    if (fit.width == 0) {
        pictures.addBroken(fit.name);
    } else {
        pictures.add(fit.name, fit.width, fit.height);
    }
    Viewer viewer(pictures.folder);
    viewer::Form1& form = showInThreeHundredByTwoHundred(viewer);

    float expectedWidth = fit.fittedWidth;
    float expectedHeight = fit.fittedHeight;
    if (fit.width == 0) {
        const double w = form.Picture2->boxWidth();
        const double h = form.Picture2->boxHeight();
        ASSERT_GT(w / h * 200, 300.0) << "the placard is wide and low";
        expectedWidth = 300;
        expectedHeight = static_cast<float>(h / w * 300);
    }
    EXPECT_EQ(form.Picture1->boxWidth(), expectedWidth);
    EXPECT_EQ(form.Picture1->boxHeight(), expectedHeight);
    EXPECT_TRUE(form.Picture1->stretch());
    EXPECT_EQ(form.Label1->caption().toStdString(), pictures.folder / fit.name);
}

INSTANTIATE_TEST_SUITE_P(Rows, WorkedExample,
                         testing::Values(FitCase{"equal.bmp", 150, 100, 300, 200},
                                         FitCase{"wide.bmp", 400, 100, 300, 75},
                                         FitCase{"tall.bmp", 50, 150, 66.666664f, 200},
                                         FitCase{"small.bmp", 10, 5, 300, 150},
                                         FitCase{"placard.bmp", 0, 0, 0, 0}),
                         [](const auto& row) {
                             std::string name = row.param.name;
                             return name.substr(0, name.find('.'));
                         });

TEST(DisplayTest, ThePictureIsDecodedAndScaledOnceAtTheScreensResolution) {
    Pictures pictures;
    pictures.add("wide.bmp", 400, 100);
    Viewer viewer(pictures.folder);
    viewer::Form1& form = showInThreeHundredByTwoHundred(viewer);
    // 300 by 75 pixels as laid out; as many device pixels more as the screen is denser.
    const qreal ratio = form.Picture1->devicePixelRatioF();
    EXPECT_EQ(viewer.pictures.last.naturalSize, QSize(400, 100));
    EXPECT_EQ(viewer.pictures.last.image.size(), QSize(qRound(300 * ratio), qRound(75 * ratio)));
    const QImage shown = form.Picture1->grab().toImage();
    EXPECT_EQ(shown.size(), viewer.pictures.last.image.size());
}

TEST(DisplayTest, BeforeTheFirstLayoutAPictureGetsNoSize) {
    Pictures pictures;
    pictures.add("a.bmp", 40, 30);
    Viewer viewer(pictures.folder);
    viewer.form->Form_Load();
    viewer.form->VScroll1_Change();
    EXPECT_EQ(viewer.form->Picture1->boxWidth(), 0.0f);
    EXPECT_EQ(viewer.form->Picture1->boxHeight(), 0.0f);
}

TEST(DisplayTest, APictureWithAZeroHeightAfterRoundingCannotBeFitted) {
    // Only a loaded picture could bring such a size; here the box is given it directly.
    Pictures pictures;
    pictures.add("a.bmp", 40, 30);
    Viewer viewer(pictures.folder);
    viewer.form->Form_Load();
    viewer.form->Picture1->setStretch(true);
    viewer.form->Picture1->setBoxWidth(10);
    viewer.form->Picture1->setBoxHeight(0.4f);
    EXPECT_THROW(viewer::fitToArea(*viewer.form->Picture1, 300, 200), std::domain_error);
}

// A shown window over a folder, for what the screen shows.
class ShownWindow : public testing::Test {
  protected:
    void show() {
        viewer = std::make_unique<Viewer>(pictures.folder);
        viewer->form->start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->form.get()));
    }
    // A point well inside the picture, away from the controls lying over its edges.
    QColor pictureColour() { return viewertest::colourAt(*viewer->form, {40, 40}); }

    Pictures pictures;
    std::unique_ptr<Viewer> viewer;
};

TEST_F(ShownWindow, EveryDisplayLoadsTheFileAgain) {
    pictures.add("a.bmp", 60, 40, Qt::red);
    pictures.add("b.bmp", 60, 40, Qt::blue);
    show();
    EXPECT_EQ(pictureColour(), QColor(Qt::red));
    const std::size_t loadsAtStart = viewer->pictures.loads.size();

    viewertest::writeSolid(pictures.folder, "a.bmp", 60, 40, Qt::green);
    viewer->form->VScroll1_Change();
    EXPECT_EQ(pictureColour(), QColor(Qt::green)) << "a replaced file shows its new contents";
    EXPECT_EQ(viewer->pictures.loads.size(), loadsAtStart + 1);
}

TEST_F(ShownWindow, ADeletedFileShowsThePlacardAndKeepsItsPath) {
    pictures.add("a.bmp", 60, 40, Qt::red);
    pictures.add("b.bmp", 60, 40, Qt::blue);
    show();
    std::filesystem::remove(pictures.folder / "b.bmp");
    viewer->form->VScroll1->setValue(2);

    viewer::Form1& form = *viewer->form;
    EXPECT_EQ(form.Label1->caption().toStdString(), pictures.folder / "b.bmp");
    EXPECT_EQ(form.Picture1->boxWidth(), static_cast<float>(form.FitWidth));
    EXPECT_LT(form.Picture1->boxHeight(), form.Picture1->boxWidth() / 5);
    EXPECT_NE(pictureColour(), QColor(Qt::blue));
    EXPECT_NE(pictureColour(), QColor(Qt::red));

    viewer->form->VScroll1->setValue(1);
    EXPECT_EQ(pictureColour(), QColor(Qt::red)) << "the next picture shows again";
}

TEST_F(ShownWindow, APictureNameWithoutAPictureShowsThePlacard) {
    pictures.addBroken("text.jpg");
    show();
    viewer::Form1& form = *viewer->form;
    EXPECT_EQ(form.Picture1->boxWidth(), static_cast<float>(form.FitWidth));
    const QImage placard = form.Picture2->drawnPicture().image;
    // The placard is drawn text: dark ink on the background.
    bool ink = false;
    for (int y = 0; y < placard.height(); ++y) {
        for (int x = 0; x < placard.width(); ++x) {
            ink = ink || placard.pixelColor(x, y) != placard.pixelColor(0, 0);
        }
    }
    EXPECT_TRUE(ink);
}

TEST_F(ShownWindow, APictureFillsTheFitAreaOnScreen) {
    pictures.add("tall.bmp", 30, 90, Qt::magenta);
    show();
    viewer::Form1& form = *viewer->form;
    const int height = form.FitHeight;
    const int width = static_cast<int>(std::lround(30.0 / 90 * height));
    // Inside the picture's far corner, and just beyond its right edge.
    EXPECT_EQ(viewertest::colourAt(form, {16 + width - 2, 16 + height - 30}), QColor(Qt::magenta));
    EXPECT_NE(viewertest::colourAt(form, {16 + width + 1, 40}), QColor(Qt::magenta));
}

} // namespace
