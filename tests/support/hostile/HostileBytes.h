#pragma once

#include <QImage>

#include <cstdint>
#include <string>

namespace hostile {

// Unusual and damaged picture files, made byte by byte: the sound encoders of
// tests/support/pictures write only the common layouts.

// BMP layouts the common encoder does not write.
enum class BmpLayout {
    Rgb555,       // 16 bits, 5 per channel, no masks
    Bitfields565, // 16 bits with explicit red, green and blue masks
    Bitfields32,  // 32 bits with masks in an unusual order (red in the lowest byte)
    TopDown24,    // 24 bits, negative height: rows stored top row first
    V4Alpha32,    // 32 bits with a version 4 header and an alpha mask, every pixel opaque
    Rle8,         // 8-bit palette, run-length encoded
    Rle4,         // 4-bit palette, run-length encoded
};

// `image` in `layout`. Palette layouts take at most 256 (Rle8) or 16 (Rle4) colours.
std::string bmpIn(const QImage& image, BmpLayout layout);

// Run-length data that leaves pixels unwritten, or is damaged.
enum class RleDamage {
    EndsEarly,       // an end-of-bitmap mark right after the first row (allowed)
    SkipsPixels,     // a jump (escape 0, 2) over 20 rows after the first (allowed)
    CutInHalf,       // the file ends half-way through the pixel data, without an end mark
    DeltaPastTheEnd, // a jump (escape 0, 2) far beyond the right and top edges
    RunsPastTheRow,  // runs of 255 pixels in rows that are much narrower
    AbsoluteTooLong, // a literal run claiming more pixels than the file holds
    NoEndMarks,      // neither end-of-line nor end-of-bitmap marks at all
};

std::string damagedRle(const QImage& image, BmpLayout layout, RleDamage damage);

// A 24-bit BMP of `image` whose header then claims `width` by `height` pixels.
std::string bmpClaimingSize(const QImage& image, std::int32_t width, std::int32_t height);

// A 24-bit BMP of `image` whose pixel data offset is `offset` (past the end, or into the header).
std::string bmpWithPixelOffset(const QImage& image, std::uint32_t offset);

// GIF variants.

// The rows of `image` stored interlaced (the four passes of 8, 8, 4 and 2 rows).
std::string interlacedGif(const QImage& image);

// A GIF whose logical screen is 0 by 0 while its one frame has the size of `image`.
std::string gifWithEmptyScreen(const QImage& image);

// A GIF with a screen and a palette but no image at all.
std::string gifWithoutImage(int width, int height);

// The first `share` (0 to 1) of a GIF of `image`, cut inside its compressed data.
std::string cutGif(const QImage& image, double share);

} // namespace hostile
