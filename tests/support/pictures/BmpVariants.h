#pragma once

#include <QImage>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A BMP layout of any kind that Qt's reader shows: every header, depth and coding.
struct BmpVariant {
    // The information header: OS/2 1.x (12 bytes, 16-bit sizes, 3-byte palette entries),
    // Windows 3 (40), OS/2 2.x (64), version 4 (108) and 5 (124).
    enum class Header { Os2 = 12, Windows = 40, Os2v2 = 64, V4 = 108, V5 = 124 };
    enum class Coding { Rgb = 0, Rle8 = 1, Rle4 = 2, Bitfields = 3 };
    Header header = Header::Windows;
    int bits = 24;
    Coding coding = Coding::Rgb;
    bool topDown = false;
    // Red, green, blue and alpha masks: stored after a Windows 3 header for bit fields, inside
    // a version 4 or 5 header. For 16-bit pixels without bit fields: 5 bits each (fixed).
    std::array<std::uint32_t, 4> masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    // The palette's size as the header states it; 0 for the depth's full size.
    int coloursUsed = 0;
    // An ICC profile embedded after the pixels (version 5 only).
    std::string icc = {};
};

struct EncodedBmp {
    std::string bytes;
    // For each stored row, in the order stored, the offset just after the last byte that gives
    // one of its pixels: a file cut there or later holds the whole row.
    std::vector<std::size_t> rowEnds;
};

// `image` (RGB32, or ARGB32 for an alpha mask) in `variant`. Palette depths take the image's
// colours, at most as many as the depth holds (std::invalid_argument otherwise); run-length
// data mixes repeated and literal runs.
EncodedBmp encodeBmpVariant(const QImage& image, const BmpVariant& variant);

// Whether `variant` stores colour or alpha channels of other than eight bits (16-bit pixels, bit
// fields of other widths), which a reader widens to eight.
bool hasChannelsToWiden(const BmpVariant& variant);

// What a sound reader shows of `image` encoded as the 16- or 32-bit `variant`: each channel as
// the file stores it, widened to eight bits by repeating its bits (five bits of 31 are 255), a
// channel of more than eight bits by its top eight; RGB32, or premultiplied ARGB32 with an alpha
// mask.
QImage widenedAsStored(const QImage& image, const BmpVariant& variant);

} // namespace testsupport
