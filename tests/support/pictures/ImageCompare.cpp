/*
 * Measures how far two images, or one pixel and a colour, lie apart on the 0 to 255 scale of a
 * channel. Both whole-image measures hand a lambda to one shared walk, which checks the sizes,
 * converts both images to 32-bit RGB and passes on the pixels in pairs; the lambda gathers its sum
 * or maximum in a local variable of its caller.
 */
#include "tests/support/pictures/ImageCompare.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

namespace {

// Calls `compare(p, q)` for every pair of pixels at the same place in `a` and `b`.
template <class Compare>
void forEachPixelPair(const QImage& a, const QImage& b, Compare compare) {
    // Two null images have equal sizes, so they need their own test; it also keeps the mean's
    // divisor above zero.
    if (a.size() != b.size() || a.isNull()) {
        throw std::invalid_argument("images to compare must have one, non-empty size");
    }
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < first.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            compare(p[x], q[x]);
        }
    }
}

} // namespace

double meanAbsoluteDifference(const QImage& a, const QImage& b) {
    double total = 0;
    forEachPixelPair(a, b, [&total](QRgb p, QRgb q) {
        total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                 std::abs(qBlue(p) - qBlue(q));
    });
    // Two images of 2 by 1 pixels that differ by 6 in a single channel give 6 / (3.0 * 2 * 1) = 1.
    return total / (3.0 * a.width() * a.height());
}

int maxChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    forEachPixelPair(a, b, [&largest](QRgb p, QRgb q) {
        largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                            std::abs(qBlue(p) - qBlue(q))});
    });
    return largest;
}

int channelDistance(const QImage& image, QPoint at, QColor expected) {
    const QColor actual = image.pixelColor(at);
    return std::max({std::abs(actual.red() - expected.red()),
                     std::abs(actual.green() - expected.green()),
                     std::abs(actual.blue() - expected.blue())});
}

} // namespace testsupport
