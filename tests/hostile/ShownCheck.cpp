/*
 * Compares what the viewer window shows at the moment with the outcome expected for one file. The
 * label has to name the path, and the picture box must have the size that the viewer's own fitting
 * function gives for the placard or for the expected natural size. For a picture, colours read
 * from the window at sample points are compared too. Nothing is loaded here, so the file must be
 * on display before the call.
 */
#include "tests/hostile/ShownCheck.h"

#include "host/convert/Conversions.h"
#include "tests/support/viewer/ViewerHarness.h"
#include "viewer/DrawingBox.h"
#include "viewer/Fitting.h"
#include "viewer/ImageBox.h"
#include "viewer/PathLabel.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace hostile {

namespace {

// The picture's top-left corner in the window.
constexpr int Left = 16, Top = 16;

// The largest difference in one channel, not a sum: (200, 20, 180) and (190, 25, 180) are 10
// apart.
int channelDistance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

} // namespace

void expectShown(viewer::Form1& form, const std::string& path, const Outcome& expected) {
    EXPECT_EQ(form.Label1->caption(), QFile::decodeName(QByteArray::fromStdString(path)));
    const float width = form.Picture1->boxWidth();
    const float height = form.Picture1->boxHeight();
    if (expected.kind == Outcome::Kind::Placard) {
        const QSize placard(host::floatToInt32(form.Picture2->boxWidth()),
                            host::floatToInt32(form.Picture2->boxHeight()));
        const QSizeF fitted = viewer::fittedSize(placard, form.FitWidth, form.FitHeight);
        EXPECT_EQ(width, static_cast<float>(form.FitWidth)) << "the placard fills the fit width";
        EXPECT_EQ(height, static_cast<float>(fitted.height())) << "the placard's height";
        return;
    }
    ASSERT_EQ(expected.kind, Outcome::Kind::Picture) << "an unlisted entry is never shown";
    const QSizeF fitted = viewer::fittedSize(expected.natural, form.FitWidth, form.FitHeight);
    // The fitted size is in double precision and the box in float, so it is narrowed before the
    // exact comparison.
    EXPECT_EQ(width, static_cast<float>(fitted.width())) << "not the picture's fitted width";
    EXPECT_EQ(height, static_cast<float>(fitted.height())) << "not the picture's fitted height";
    for (const Sample& sample : expected.samples) {
        // Samples are fractions of the shown size: 0.25 across a box 200 wide is column 16 + 50 =
        // 66.
        const QPoint at(Left + static_cast<int>(sample.at.x() * width),
                        Top + static_cast<int>(sample.at.y() * height));
        const QColor shown = viewertest::colourAt(form, at);
        EXPECT_LE(channelDistance(shown, sample.colour), expected.tolerance)
            << "at " << sample.at.x() << "," << sample.at.y() << " of the picture: shown "
            << shown.name().toStdString() << ", expected " << sample.colour.name().toStdString();
    }
}

} // namespace hostile
