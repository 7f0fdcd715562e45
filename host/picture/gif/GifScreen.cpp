#include "host/picture/gif/GifScreen.h"

#include <gif_lib.h>

#include <algorithm>

namespace host {

namespace {

// What Qt's reader gives an index beyond the colour map: white, fully transparent.
constexpr QRgb BeyondTheMap = 0x00FFFFFF;

// The colour Qt's reader gives `index` with the colour map `map` of `count` entries (the count
// its descriptor states, also where there is no map).
QRgb colourOf(int index, const ColorMapObject* map, int count, int transparentIndex) {
    QRgb colour = 0;
    if (index > count) {
        colour = BeyondTheMap;
    } else if (map != nullptr) {
        colour = index < map->ColorCount ? qRgb(map->Colors[index].Red, map->Colors[index].Green,
                                                map->Colors[index].Blue)
                                         : BeyondTheMap;
    }
    return index == transparentIndex ? colour & BeyondTheMap : colour;
}

// Made ready to draw: premultiplied where the picture has transparency, else opaque.
QRgb shown(QRgb colour, bool transparent) {
    return transparent ? qPremultiply(colour) : colour | 0xFF000000u;
}

} // namespace

GifScreen gifScreen(QSize screen, QRect frame, const ColorMapObject* global, int globalSizeBits,
                    int backgroundIndex, const ColorMapObject* local, int transparentIndex) {
    GifScreen result;
    // A screen much larger than its frame is not believed, nor is a missing one.
    int width = screen.width();
    int height = screen.height();
    if (width / 10 > std::max(frame.width(), 16384)) {
        width = -1;
    }
    if (height / 10 > std::max(frame.height(), 16384)) {
        height = -1;
    }
    if (width <= 0) {
        width = frame.x() + frame.width();
    }
    if (height <= 0) {
        height = frame.y() + frame.height();
    }
    result.size = QSize(width, height);
    result.frame = frame;
    result.transparent = transparentIndex >= 0;

    const int globalCount = 2 << globalSizeBits;
    const ColorMapObject* map = local != nullptr ? local : global;
    const int count = local != nullptr ? local->ColorCount : globalCount;
    for (int index = 0; index < 256; ++index) {
        result.colours[static_cast<std::size_t>(index)] =
            shown(colourOf(index, map, count, transparentIndex), result.transparent);
    }
    // A frame smaller than the screen lies on the transparent colour, or on the background
    // colour of the global map (Qt's reader looked that up in a local map it had not yet read),
    // or on black.
    const bool smaller =
        frame.x() != 0 || frame.y() != 0 || frame.width() < width || frame.height() < height;
    if (smaller && transparentIndex >= 0) {
        result.background = result.colours[static_cast<std::size_t>(transparentIndex)];
    } else if (smaller && global != nullptr) {
        result.background = shown(colourOf(backgroundIndex, global, globalCount, transparentIndex),
                                  result.transparent);
    } else {
        result.background = shown(0, result.transparent);
    }
    return result;
}

} // namespace host
