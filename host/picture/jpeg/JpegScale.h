#pragma once

#include <QSize>

namespace host {

// libjpeg decodes at M/8 of the stored size, each axis rounded up. M goes up to 8: a picture
// that must be enlarged is decoded at its own size and enlarged smoothly afterwards, which looks
// as good as decoding it enlarged and costs a fraction of the time.
inline constexpr int JpegScaleDenominator = 8;
inline constexpr int JpegMaxScaleNumerator = 8;

// The size libjpeg decodes a picture stored at `stored` to at scale `numerator`/8.
QSize jpegScaledSize(QSize stored, int numerator);

// The smallest numerator whose decoded size is nowhere below `target` (both in stored axes),
// so that scaling down to the target afterwards loses nothing; the stored size itself when even
// that is too small; 1, the cheapest, when `target` is empty.
int jpegScaleNumerator(QSize stored, QSize target);

} // namespace host
