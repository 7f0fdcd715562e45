#pragma once

#include <QRect>
#include <QRgb>
#include <QSize>

#include <array>

struct ColorMapObject;

namespace host {

// The first frame of a GIF on its logical screen, as Qt's reader showed it.
struct GifScreen {
    // The picture's size: the screen's, unless it is missing or absurd for the frame.
    QSize size;
    // The frame as its descriptor places it (it may reach past the screen).
    QRect frame;
    // A transparent index was given before the frame: the picture has transparency.
    bool transparent = false;
    // What each index of the frame shows, and what the screen shows around a frame smaller
    // than it: RGB32, or premultiplied ARGB32 where the picture has transparency.
    std::array<QRgb, 256> colours{};
    QRgb background = 0;
};

// The screen of the frame at `frame` with the colour map `local` (null for none), in a file of
// the screen size `screen`, the global map `global` (null for none) whose size bits are
// `globalSizeBits`, the background index `backgroundIndex` and the transparent index
// `transparentIndex` (-1 for none).
GifScreen gifScreen(QSize screen, QRect frame, const ColorMapObject* global, int globalSizeBits,
                    int backgroundIndex, const ColorMapObject* local, int transparentIndex);

} // namespace host
