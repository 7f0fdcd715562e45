#pragma once

#include <QRgb>
#include <QSize>

#include <array>
#include <cstdint>

namespace host {

// How a BMP file stores its pixels, as its headers say. The rules for what is accepted and how
// each field is read are those of Qt's BMP reader, which showed these files until now, so that
// every file shows as it did.
struct BmpHeaders {
    enum class Coding { Plain, Rle8, Rle4 };

    QSize size;
    // Rows stored top row first (a negative height); else bottom row first.
    bool topDown = false;
    int bitsPerPixel = 0;
    Coding coding = Coding::Plain;
    // 16, 24 and 32 bits: where each channel lies in a pixel's value, and how its bits become
    // eight: a narrower channel's bits repeated (five bits of 31 are 255, not 248), a wider
    // channel's top eight taken. The value is `widened[(pixel & mask) >> shift]`.
    struct Channel {
        std::uint32_t mask = 0;
        unsigned shift = 0;
        std::array<std::uint8_t, 256> widened{};
    };
    Channel red, green, blue, alpha;
    // 32 bits with an alpha channel: the picture has transparency.
    bool hasAlpha = false;
    // 1, 4 and 8 bits: the colour of each index as it is shown, also of those beyond the file's
    // palette.
    std::array<QRgb, 256> palette{};
    // Where the pixels begin in the file.
    std::uint64_t pixelOffset = 0;
    // A version-5 header's embedded profile, as offset from the file's start and size; size 0
    // when there is none.
    std::uint64_t profileOffset = 0;
    std::uint32_t profileSize = 0;

    // Bytes per stored row of an uncompressed picture, padded to four bytes.
    std::uint64_t rowBytes() const {
        return (static_cast<std::uint64_t>(size.width()) * static_cast<unsigned>(bitsPerPixel) +
                31) /
               32 * 4;
    }
};

// The headers of the BMP file open at `fd`, `fileSize` bytes long. Throws PictureLoadError for
// a file that is not a BMP that can be shown, or whose headers or palette are cut off.
BmpHeaders readBmpHeaders(int fd, std::uint64_t fileSize);

} // namespace host
