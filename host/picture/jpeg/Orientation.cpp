/*
 * Turns stored pixels upright with at most one quarter turn and then one mirroring, and works out
 * the matching size without needing the pixels.
 */
#include "host/picture/jpeg/Orientation.h"

#include <QTransform>

namespace host {

namespace {

QImage turnedClockwise(const QImage& image) {
    return image.transformed(QTransform().rotate(90));
}

QImage turnedCounterClockwise(const QImage& image) {
    return image.transformed(QTransform().rotate(270));
}

} // namespace

QSize orientedSize(QSize size, int orientation) {
    const bool turnedByAQuarter = orientation >= 5 && orientation <= 8;
    return turnedByAQuarter ? size.transposed() : size;
}

QImage toUpright(const QImage& stored, int orientation) {
    switch (orientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return stored.mirrored(true, true);
    case 4:
        return stored.mirrored(false, true);
    case 5: // mirrored across the diagonal from the top left
        // The order matters: the turn takes (x, y) to (height - 1 - y, x) and the mirroring then
        // to (y, x); mirroring first would give case 7.
        return turnedClockwise(stored).mirrored(true, false);
    case 6:
        return turnedClockwise(stored);
    case 7: // mirrored across the diagonal from the top right
        return turnedCounterClockwise(stored).mirrored(true, false);
    case 8:
        return turnedCounterClockwise(stored);
    // Orientation 1 and values outside 1 to 8 change nothing, in agreement with orientedSize.
    default:
        return stored;
    }
}

} // namespace host
