/*
 * Turns stored BMP rows into QRgb pixels. Depths up to 8 bits look each index up in the palette;
 * 24 bits normally copies bytes; the rest goes through convertMasked, which builds each pixel's
 * value and picks its channels out by mask.
 */
#include "host/picture/bmp/BmpPixels.h"

namespace host {

namespace {

// For mask 0x7C00 the shift is 10, so 0x7C00 gives entry 31, widened to 255. An empty mask gives
// entry 0, which is 0.
int channelOf(std::uint32_t value, const BmpHeaders::Channel& c) {
    return c.widened[((value & c.mask) >> c.shift) & 0xFF];
}

} // namespace

void BmpPixels::convertPixels(const uchar* stored, int count, QRgb* out) const {
    const auto& palette = headers_.palette;
    switch (headers_.bitsPerPixel) {
    case 1:
        for (int x = 0; x < count; ++x) {
            // The leftmost pixel is the highest bit: x = 10 takes byte 1, shifted right by 5.
            out[x] = palette[(stored[x >> 3] >> (7 - (x & 7))) & 1];
        }
        return;
    case 4:
        for (int x = 0; x < count; ++x) {
            out[x] = palette[(stored[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 0x0F];
        }
        return;
    case 8:
        for (int x = 0; x < count; ++x) {
            out[x] = palette[stored[x]];
        }
        return;
    case 24:
        if (headers_.blue.mask == 0xFF) {
            for (int x = 0; x < count; ++x, stored += 3) {
                out[x] = qRgb(stored[2], stored[1], stored[0]);
            }
            return;
        }
        break;
    default:
        break;
    }
    convertMasked(stored, count, out);
}

void BmpPixels::convertMasked(const uchar* stored, int count, QRgb* out) const {
    const int bytes = headers_.bitsPerPixel / 8;
    for (int x = 0; x < count; ++x, stored += bytes) {
        std::uint32_t value = stored[0] | std::uint32_t{stored[1]} << 8;
        // At 16 bits a third byte would belong to the next pixel or lie past the row.
        if (bytes > 2) {
            value |= std::uint32_t{stored[2]} << 16;
        }
        if (bytes > 3) {
            value |= std::uint32_t{stored[3]} << 24;
        }
        const int red = channelOf(value, headers_.red);
        const int green = channelOf(value, headers_.green);
        const int blue = channelOf(value, headers_.blue);
        // Without alpha, qRgb makes the pixel opaque, whatever its unmasked bits hold.
        out[x] = headers_.hasAlpha
                     ? qPremultiply(qRgba(red, green, blue, channelOf(value, headers_.alpha)))
                     : qRgb(red, green, blue);
    }
}

} // namespace host
