/*
 * Paints the pictures the tests encode, from arithmetic alone, so the same arguments give the same
 * pixels on every run. Each pixel takes its colour from a small palette or straight from its
 * position or hash. Its alpha is worked out separately and used only on request.
 */
#include "tests/picture/BmpGifPictures.h"

namespace picturetest {

namespace {

// Each step can be undone, so different inputs never give the same output; 0 stays 0.
std::uint32_t scrambled(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    value *= 0x846CA68Bu;
    return value ^ (value >> 16);
}

// Runs from 0 at the first position to 255 at the last; a length of 1 would divide by zero.
int ramp(int position, int length) {
    return length <= 1 ? 0 : position * 255 / (length - 1);
}

// Colour `index` of a palette whose entries all differ (37, 91 and 13 are odd, so each channel
// alone tells 256 indexes apart).
QRgb paletteColour(unsigned index) {
    return qRgb(static_cast<int>(index * 37 % 256), static_cast<int>((index * 91 + 50) % 256),
                static_cast<int>((index * 13 + 200) % 256));
}

} // namespace

QImage tablePicture(Content content, int width, int height, int colours, bool alpha) {
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The seeds differ between pixels as long as the width is at most 7919.
            const std::uint32_t noise = scrambled(static_cast<std::uint32_t>(y * 7919 + x));
            QRgb colour = 0;
            switch (content) {
            case Content::OneColour:
                colour = colours != 0 ? paletteColour(3 % static_cast<unsigned>(colours))
                                      : qRgb(200, 120, 40);
                break;
            case Content::Gradient:
                // The index stays below `colours`, as x + y is at most width + height - 2: in
                // 37x23 with 16 colours the last pixel gets 58 * 16 / 60 = 15.
                colour =
                    colours != 0
                        ? paletteColour(static_cast<unsigned>((x + y) * colours / (width + height)))
                        : qRgb(ramp(x, width), ramp(y, height), ramp(x + y, width + height - 1));
                break;
            case Content::Noise:
                colour = colours != 0 ? paletteColour(noise % static_cast<unsigned>(colours))
                                      : qRgb(static_cast<int>(noise & 0xFF),
                                             static_cast<int>(noise >> 8 & 0xFF),
                                             static_cast<int>(noise >> 16 & 0xFF));
                break;
            }
            // Noise takes the top byte, which the direct colours leave unused.
            const int a = content == Content::Noise ? static_cast<int>(noise >> 24)
                                                    : ramp(x * y, width * height);
            row[x] = alpha ? qRgba(qRed(colour), qGreen(colour), qBlue(colour), a) : colour;
        }
    }
    return image;
}

} // namespace picturetest
