#pragma once

#include <QSize>

namespace host {

// libjpeg decodes at M/8 of the stored size, M from 1 to 16, each axis rounded up.
inline constexpr int JpegScaleDenominator = 8;
inline constexpr int JpegMaxScaleNumerator = 16;

// The size libjpeg decodes a picture stored at `stored` to at scale `numerator`/8.
QSize jpegScaledSize(QSize stored, int numerator);

// The smallest numerator whose decoded size is nowhere below `target` (both in stored axes),
// so that scaling down to the target afterwards loses nothing; the largest one when even that is
// too small; 1, the cheapest, when `target` is empty.
int jpegScaleNumerator(QSize stored, QSize target);

} // namespace host
