/*
 * Finds the smallest eighth whose decoded size covers a target, trying each in turn with the same
 * rounding that predicts libjpeg's output.
 */
#include "host/picture/jpeg/JpegScale.h"

namespace host {

namespace {

int scaledLength(int length, int numerator) {
    // Widened before multiplying so the product cannot overflow int; adding 7 rounds up: 101 at
    // 3/8 gives 310 / 8 = 38.
    const long long product = static_cast<long long>(length) * numerator;
    return static_cast<int>((product + JpegScaleDenominator - 1) / JpegScaleDenominator);
}

} // namespace

QSize jpegScaledSize(QSize stored, int numerator) {
    return {scaledLength(stored.width(), numerator), scaledLength(stored.height(), numerator)};
}

int jpegScaleNumerator(QSize stored, QSize target) {
    if (target.isEmpty()) {
        return 1;
    }
    for (int numerator = 1; numerator < JpegMaxScaleNumerator; ++numerator) {
        const QSize decoded = jpegScaledSize(stored, numerator);
        if (decoded.width() >= target.width() && decoded.height() >= target.height()) {
            return numerator;
        }
    }
    return JpegMaxScaleNumerator;
}

} // namespace host
