#pragma once

#include <QRgb>
#include <QSize>

#include <string>
#include <vector>

namespace testsupport {

// Large BMP and GIF pictures of bands of colour, made in a moment whatever their size: valid
// files far beyond any flat bound on pixels, and GIF frames reaching far past their screens.

// The colours of the bands, top to bottom; a picture of fewer colours takes the first ones.
const std::vector<QRgb>& bandColours();

// The band of row `y` in a picture of `height` rows cut into `bands` equal bands.
int bandOfRow(int y, int height, int bands);

// A GIF of `size`, frame and screen alike, of eight bands of colour across its rows.
std::string gifOfBands(QSize size, bool interlaced = false);

// A GIF whose one frame of `frame` pixels lies in the top left corner of a screen of `screen`:
// four bands of 25 rows each at its top, then the fifth colour to the end.
std::string gifFrameOnScreen(QSize frame, QSize screen, bool interlaced);

// The colour the screen of gifFrameOnScreen shows at row `y` of the frame.
QRgb gifFrameOnScreenColour(int y);

// A BMP of `size` at 1, 4, 8 or 24 bits a pixel, written into `path` row by row: eight bands of
// colour across its rows (two at 1 bit), the right half of each band in the next band's
// colour. Rows stored bottom first.
void writeBmpOfBands(const std::string& path, QSize size, int bitsPerPixel);

// The colour of writeBmpOfBands' picture of `size` at (x, y), y counted from the top.
QRgb bmpOfBandsColour(QSize size, int bitsPerPixel, int x, int y);

} // namespace testsupport
