#pragma once

#include <QRect>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A stretch of pixels of one palette index along a row.
struct Run {
    std::uint8_t index;
    int length;
};

// A GIF of one frame made of runs of one colour, coded straight into LZW: a run of one colour
// takes a code per stretch of up to 4095 of its pixels, and a run goes on across the rows, so a
// picture of bands of colour of any size takes a few bytes per thousand pixels, and is made in
// a moment however large it is. giflib reads such files as any other.
struct GifRunsPicture {
    QSize screen;
    // Where the frame lies on the screen; it may reach past it.
    QRect frame;
    bool interlaced = false;
    // The global palette, at most 256 colours (padded to a power of two, at least 4).
    std::vector<QRgb> palette;
    // The runs of frame row `y`, adding up to the frame's width.
    std::function<std::vector<Run>(int y)> runsOf;
    // A graphic control block that names this index transparent; none when negative.
    int transparentIndex = -1;
};

std::string encodeGifRuns(const GifRunsPicture& picture);

// A GIF whose one frame of `frame` pixels, on a screen of its size, holds `codes` as its data,
// packed at the widths a decoder reads them, whatever they mean: for tests of what a decoder
// makes of any code stream. The palette holds two colours for code sizes below 2.
std::string gifOfCodes(QSize frame, int minCodeSize, const std::vector<int>& codes);

// The order in which a frame of `height` rows stores them: top to bottom, or for an interlaced
// frame every eighth from the first, every eighth from the fifth, every fourth from the third and
// every second from the second.
std::vector<int> gifStoredRowOrder(int height, bool interlaced);

} // namespace testsupport
