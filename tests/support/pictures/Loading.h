#pragma once

#include "host/picture/FilePictureLoader.h"

#include <QSize>

#include <string>
#include <vector>

namespace picturetest {

// A load and the natural sizes the loader asked the draw size for.
struct Loaded {
    host::Picture picture;
    std::vector<QSize> asked;
};

// Loads `path` for `display` (sRGB unless given), answering every draw-size question with
// `drawSize(natural)`.
template <class DrawSize>
Loaded loadWith(const std::string& path, DrawSize drawSize,
                const host::ColourProfile& display = host::ColourProfile::srgb()) {
    Loaded loaded;
    host::FilePictureLoader loader;
    loaded.picture = loader.load(
        path,
        [&loaded, &drawSize](QSize natural) {
            loaded.asked.push_back(natural);
            return drawSize(natural);
        },
        display);
    return loaded;
}

// Loads `path` to be drawn at its natural size.
inline host::Picture loadNatural(const std::string& path) {
    return loadWith(path, [](QSize natural) { return natural; }).picture;
}

// Loads `path` to be drawn at `size`, whatever its natural size.
inline host::Picture loadAt(const std::string& path, QSize size) {
    return loadWith(path, [size](QSize) { return size; }).picture;
}

} // namespace picturetest
