// The placard as shown: its sentence drawn at the size it is shown, where the enlarged drawing of
// its natural size was, and sharp.
#include "tests/support/viewer/ViewerHarness.h"

#include "viewer/DrawingBox.h"
#include "viewer/ImageBox.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using testsupport::TempFolder;
using viewertest::Viewer;

int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// How the text of an image of the placard lies: the rectangle its ink covers, and the share of
// its inked pixels that are the ink's own colour rather than a blend with the background.
struct Ink {
    QRect covered;
    double solidShare = 0;
};

Ink inkOf(const QImage& image, QRgb ink, QRgb background) {
    const int reach = distance(ink, background);
    Ink found;
    int inked = 0;
    int solid = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (distance(pixel, background) < reach / 8) {
                continue;
            }
            ++inked;
            solid += distance(pixel, ink) < reach / 8 ? 1 : 0;
            found.covered |= QRect(x, y, 1, 1);
        }
    }
    found.solidShare = inked == 0 ? 0 : double(solid) / inked;
    return found;
}

TEST(PlacardTest, TheSentenceIsDrawnSharpAtTheShownSizeWhereTheEnlargedOneWas) {
    TempFolder folder;
    folder.write("kaputt.jpg", "no picture in here");
    Viewer viewer(folder);
    viewer::Form1& form = *viewer.form;
    form.Form_Load();
    form.FitWidth = 1200;
    form.FitHeight = 800;
    form.VScroll1_Change();

    const QImage shown = form.Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = form.Picture1->devicePixelRatioF();
    ASSERT_EQ(shown.size(), viewer::ImageBox::drawSize(
                                {form.Picture1->boxWidth(), form.Picture1->boxHeight()}, ratio));
    ASSERT_GT(shown.width(), 4 * form.Picture2->drawnPicture().image.width())
        << "the placard is shown well enlarged";
    // As the placard used to be shown: the drawing of its natural size, enlarged smoothly.
    const QImage enlarged =
        form.Picture2->drawnPicture()
            .image.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    const QRgb ink = form.Picture2->palette().color(QPalette::WindowText).rgb();
    const QRgb background = form.Picture2->palette().color(QPalette::Window).rgb();
    const Ink sharp = inkOf(shown, ink, background);
    const Ink blurred = inkOf(enlarged, ink, background);

    // The same geometry: the text covers the same part of the box, up to the difference between
    // letters hinted at a small size and letters drawn large.
    const int slack = std::max(3, shown.width() / 50);
    ASSERT_FALSE(sharp.covered.isEmpty());
    EXPECT_NEAR(sharp.covered.left(), blurred.covered.left(), slack);
    EXPECT_NEAR(sharp.covered.right(), blurred.covered.right(), slack);
    EXPECT_NEAR(sharp.covered.top(), blurred.covered.top(), slack);
    EXPECT_NEAR(sharp.covered.bottom(), blurred.covered.bottom(), slack);
    // Sharp: most inked pixels are ink, only the letters' edges blend; enlarged, most blend.
    EXPECT_GT(sharp.solidShare, 0.6) << "enlarged: " << blurred.solidShare;
    EXPECT_GT(sharp.solidShare, 1.5 * blurred.solidShare);
}

} // namespace
