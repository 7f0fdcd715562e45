#pragma once

#include <QSize>

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

// Small BMP and GIF files that claim far more than they hold, made byte by byte.

// A BMP of `bitsPerPixel` (1, 4, 8 or 24) that claims `claimed` pixels and is `fileBytes` long:
// its headers, palette and then the start of its pixels, noise that fills no row.
std::string bmpClaim(int bitsPerPixel, QSize claimed, std::size_t fileBytes);

// A run-length encoded BMP (RLE8, or RLE4 when `fourBits`) claiming `claimed` pixels, `fileBytes`
// long, of runs of single pixels that fill no row, without an end mark.
std::string rleClaim(bool fourBits, QSize claimed, std::size_t fileBytes);

// A run-length encoded BMP claiming `claimed` pixels whose data is only the end-of-bitmap mark:
// a whole file whose every pixel is palette entry 0, `colour` here.
std::string rleEndMarkOnly(QSize claimed, unsigned colour);

// A run-length encoded BMP (RLE8, or RLE4 when `fourBits`) of `size` with `palette` (entry i
// the colour 0xRRGGBB of index i) and `data` as its pixel data, whatever it says.
std::string rleBmp(QSize size, bool fourBits, const std::vector<unsigned>& palette,
                   const std::string& data);

// An RLE8 BMP of `size` each of whose rows is one pixel of index 1, in column `column`, and an
// end of line: a whole picture of palette entry 0 (black) with a line of entry 1 (white) down
// it, four bytes a row.
std::string rleRowsOfOnePixel(QSize size, int column);

// A 35-byte GIF whose screen and one frame claim `claimed` pixels, with three bytes of data.
std::string gifScreenClaim(QSize claimed);

// A GIF of a 64 by 48 frame whose compressed data is only `dataBytes` bytes, properly closed.
std::string gifWithDataBytes(std::size_t dataBytes);

// A GIF whose screen of `screen` pixels holds a frame of one pixel, in its top left corner, of
// `pixel`, on the background colour `background` (both 0xRRGGBB).
std::string gifOnePixelOnAScreen(QSize screen, unsigned pixel, unsigned background);

} // namespace testsupport
