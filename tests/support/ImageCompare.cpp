/*
 * Measures how far pictures are apart in red, green and blue, as a mean over a whole image or as
 * the worst channel of one pixel; alpha is left out.
 */
#include "tests/support/ImageCompare.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

double meanAbsoluteDifference(const QImage& a, const QImage& b) {
    // Checking one image for null is enough, since the sizes are equal by then.
    if (a.size() != b.size() || a.isNull()) {
        throw std::invalid_argument("images to compare must have one, non-empty size");
    }
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            total += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
                     std::abs(qBlue(p[x]) - qBlue(q[x]));
        }
    }
    // Averages over channels, not pixels: a 2x1 pair differing by 6 in one channel gives 6 / 6 =
    // 1.
    return total / (3.0 * first.width() * first.height());
}

int channelDistance(const QImage& image, QPoint at, QColor expected) {
    const QColor actual = image.pixelColor(at);
    return std::max({std::abs(actual.red() - expected.red()),
                     std::abs(actual.green() - expected.green()),
                     std::abs(actual.blue() - expected.blue())});
}

} // namespace testsupport
