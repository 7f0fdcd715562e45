#pragma once

#include <QImage>

#include <cstdint>

namespace picturetest {

// The contents of the pictures the BMP and GIF tables are made of.
enum class Content { OneColour, Gradient, Noise };

// A picture of `width` by `height` with `content`: of at most `colours` colours where that is
// not 0 (for palette formats), with an alpha channel that varies where `alpha` is set
// (ARGB32), else RGB32.
QImage tablePicture(Content content, int width, int height, int colours = 0, bool alpha = false);

} // namespace picturetest
