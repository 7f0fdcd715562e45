// A plain BMP writer: Qt's own writer picks the depth itself, and tests need every depth.
#include "tests/support/pictures/LittleEndian.h"
#include "tests/support/pictures/PictureFiles.h"

#include <map>
#include <stdexcept>

namespace testsupport {

// Depths up to 8 go through a palette gathered in a first pass over the image; 24 and 32 store the
// channels directly. Throws for any other depth, and when the image has more colours than the
// palette can hold.
std::string encodeBmp(const QImage& source, int bitsPerPixel) {
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
        bitsPerPixel != 32) {
        throw std::invalid_argument("BMP depth must be 1, 4, 8, 24 or 32");
    }
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width(), height = image.height();

    std::map<QRgb, unsigned> paletteIndex;
    std::vector<QRgb> palette;
    if (bitsPerPixel <= 8) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QRgb colour = image.pixel(x, y) | 0xFF000000u;
                // The insertion succeeds just for a colour not met before, which keeps each
                // palette position equal to the index stored in the map.
                if (paletteIndex.emplace(colour, palette.size()).second) {
                    palette.push_back(colour);
                }
            }
        }
        if (palette.size() > (1u << bitsPerPixel)) {
            throw std::invalid_argument("too many colours for the BMP depth");
        }
        // Filled up with black to the full 2, 16 or 256 entries, because the header gives a colour
        // count of 0, which means the full number for the depth.
        palette.resize(1u << bitsPerPixel, 0xFF000000u);
    }

    // Rounds the bits of a row up to whole groups of 32: 5 pixels at 24 bits are 120 bits, giving
    // 16 bytes, and 10 pixels at 1 bit give 4.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * bitsPerPixel + 31) / 32 * 4;
    // At 8 bits this is 14 + 40 + 1024 = 1078; without a palette it is 54, which
    // encodeBmpWithProfile counts on.
    const std::uint32_t pixelOffset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);

    std::string out = "BM";
    appendLittle32(out, pixelOffset + pixelBytes);
    appendLittle32(out, 0);
    appendLittle32(out, pixelOffset);
    appendLittle32(out, 40);
    appendLittle32(out, static_cast<std::uint32_t>(width));
    appendLittle32(out, static_cast<std::uint32_t>(height)); // positive: rows bottom-up
    appendLittle16(out, 1);
    appendLittle16(out, static_cast<unsigned>(bitsPerPixel));
    appendLittle32(out, 0); // BI_RGB
    appendLittle32(out, pixelBytes);
    appendLittle32(out, 2835); // 72 dots per inch
    appendLittle32(out, 2835);
    appendLittle32(out, 0);
    appendLittle32(out, 0);
    for (const QRgb colour : palette) {
        out += static_cast<char>(qBlue(colour));
        out += static_cast<char>(qGreen(colour));
        out += static_cast<char>(qRed(colour));
        out += '\0';
    }

    for (int y = height - 1; y >= 0; --y) {
        std::string row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            // The alpha is forced just as in the palette pass; otherwise paletteIndex.at could
            // miss the colour and throw.
            const QRgb colour = image.pixel(x, y) | 0xFF000000u;
            switch (bitsPerPixel) {
            case 32:
                row[4 * x + 3] = '\0';
                [[fallthrough]];
            case 24: {
                const int at = x * (bitsPerPixel / 8);
                row[at] = static_cast<char>(qBlue(colour));
                row[at + 1] = static_cast<char>(qGreen(colour));
                row[at + 2] = static_cast<char>(qRed(colour));
                break;
            }
            default: {
                // Palette indexes, the leftmost pixel in the highest bits of each byte.
                const unsigned index = paletteIndex.at(colour);
                const int bit = x * bitsPerPixel;
                // At 4 bits, pixel 0 is shifted by 4 and pixel 1 by 0 in the same byte. At 1 bit,
                // pixel 10 falls in byte 1 with a shift of 8 - 1 - 2 = 5.
                const int shift = 8 - bitsPerPixel - bit % 8;
                // Neighbouring pixels share a byte, so the index is merged into the bits already
                // set; this needs the row to start as zeros.
                row[bit / 8] =
                    static_cast<char>(static_cast<unsigned char>(row[bit / 8]) | index << shift);
                break;
            }
            }
        }
        out += row;
    }
    return out;
}

// Reuses the pixel rows and the first 40 header bytes of a 24-bit BMP, widens the header to
// version 5 and puts the profile after the pixels.
std::string encodeBmpWithProfile(const QImage& image, const std::string& icc) {
    const std::string bmp = encodeBmp(image, 24);
    const std::string pixels = bmp.substr(14 + 40);
    constexpr std::uint32_t V5HeaderSize = 124;
    const std::uint32_t pixelOffset = 14 + V5HeaderSize;
    std::string out = "BM";
    appendLittle32(out, static_cast<std::uint32_t>(pixelOffset + pixels.size() + icc.size()));
    appendLittle32(out, 0);
    appendLittle32(out, pixelOffset);
    std::string info = bmp.substr(14, 40);
    // The copied header still says 40 bytes. The fields appended below must bring it to exactly
    // 124: 40 + 16 + 4 + 48 + 4 * 4.
    patchLittle32(info, 0, V5HeaderSize);
    info += std::string(16, '\0');      // no colour masks
    appendLittle32(info, 0x4D424544);   // "MBED": the profile follows
    info += std::string(36 + 12, '\0'); // end points and gammas, unused
    appendLittle32(info, 4);            // rendering for pictures
    // The profile's position is counted from the start of the info header, not of the file, so the
    // 14 bytes of the file header are left out.
    appendLittle32(info, static_cast<std::uint32_t>(V5HeaderSize + pixels.size()));
    appendLittle32(info, static_cast<std::uint32_t>(icc.size()));
    appendLittle32(info, 0);
    return out + info + pixels + icc;
}

} // namespace testsupport
