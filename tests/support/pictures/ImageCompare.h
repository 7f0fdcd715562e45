#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

namespace testsupport {

// The mean absolute difference per colour channel (0 to 255) of two images of the same size;
// alpha is left out.
double meanAbsoluteDifference(const QImage& a, const QImage& b);

// The largest difference of one colour channel between two images of the same size, alpha left
// out.
int maxChannelDifference(const QImage& a, const QImage& b);

// The largest difference of one colour channel between the pixel at `at` and `expected`.
int channelDistance(const QImage& image, QPoint at, QColor expected);

} // namespace testsupport
