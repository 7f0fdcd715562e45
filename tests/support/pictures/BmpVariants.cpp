// BMP files of every layout, byte by byte: the common encoder writes only the usual ones.
#include "tests/support/pictures/BmpVariants.h"

#include "tests/support/pictures/LittleEndian.h"

#include <algorithm>
#include <bit>
#include <map>
#include <stdexcept>

namespace testsupport {

namespace {

using Header = BmpVariant::Header;
using Coding = BmpVariant::Coding;

// A channel of eight bits as the `mask` holds it.
std::uint32_t inMask(int value, std::uint32_t mask) {
    // An absent channel has to leave early: countr_zero(0) is 32, and shifting a 32-bit value that
    // far is undefined.
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const std::uint32_t top = mask >> shift;
    const auto width = static_cast<std::uint32_t>(std::bit_width(top));
    // The highest value the channel can hold, 63 for the six bits of 0x07E0. A full 32-bit mask is
    // handled apart because 1u << 32 is undefined.
    const std::uint32_t levels = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    // Scales 0..255 to 0..levels, rounded to nearest: 128 under 0x07E0 gives (128 * 63 + 127) /
    // 255 = 32, placed as 0x0400. The product needs 64 bits, since wide masks would overflow 32.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) * levels + 127) / 255)
               << shift &
           mask;
}

// The eight bits that a channel of `mask`, holding `stored` (its bits at its place), shows.
int widened(std::uint32_t stored, std::uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const int width = std::bit_width(mask >> shift);
    const std::uint32_t value = (stored & mask) >> shift;
    // Wide channels drop their low bits: ten bits holding 1023 show 1023 >> 2 = 255.
    if (width >= 8) {
        return static_cast<int>(value >> (width - 8));
    }
    // Puts the value at the top of the byte, then copies the filled part downwards, doubling it
    // each pass. Five bits holding 16 become 0x80, then 0x80 | 0x80 >> 5 = 0x84; a single set bit
    // goes 0x80, 0xC0, 0xF0, 0xFF.
    std::uint32_t result = value << (8 - width);
    for (int filled = width; filled < 8; filled *= 2) {
        result |= result >> filled;
    }
    return static_cast<int>(result);
}

// Channel `k` (red, green, blue, alpha) of value `value` as encodeBmpVariant stores it in `v`
// under `mask`.
std::uint32_t stored(int value, std::size_t k, std::uint32_t mask, const BmpVariant& v) {
    // Must follow the encoder's arithmetic: bit fields and alpha are rounded by inMask, while
    // plain 16-bit colours are cut by >> 3. The two differ: 7 in five bits is 0 when cut but 1
    // when rounded. `mask` must not be 0 on the path below.
    if (v.coding == Coding::Bitfields || k == 3) {
        return inMask(value, mask);
    }
    const auto bits = static_cast<std::uint32_t>(v.bits == 16 ? value >> 3 : value);
    return bits << std::countr_zero(mask);
}

// The masks of a 16-bit picture without bit fields: five bits each.
constexpr std::array<std::uint32_t, 4> Rgb555 = {0x7C00, 0x03E0, 0x001F, 0};

// `colours` is in order of first appearance, and `index` gives each image colour its position
// there. Black entries added as padding are not in `index`.
struct Palette {
    std::vector<QRgb> colours;
    std::map<QRgb, unsigned> index;
};

Palette paletteOf(const QImage& image, int bits, int coloursUsed) {
    Palette palette;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to opaque, so pixels differing only in alpha share an entry; the
            // encoder's lookup must force it the same way.
            const QRgb colour = image.pixel(x, y) | 0xFF000000u;
            // emplace inserts only a colour not seen before, and the size before push_back is the
            // position it will get.
            if (palette.index.emplace(colour, palette.colours.size()).second) {
                palette.colours.push_back(colour);
            }
        }
    }
    const std::size_t size = coloursUsed != 0 ? static_cast<std::size_t>(coloursUsed) : 1u << bits;
    // The colours must fit both the stated palette size and the depth: with 4 bits and
    // `coloursUsed` of 20, a 17th colour would pass the first test but has no 4-bit index.
    if (palette.colours.size() > size || palette.colours.size() > (1u << bits)) {
        throw std::invalid_argument("too many colours for the BMP palette");
    }
    palette.colours.resize(size, qRgb(0, 0, 0));
    return palette;
}

// One row's indexes as runs: a repeated index as (count, index), three or more differing
// indexes as a literal run (0, count, indexes..., padded to an even number of bytes). Returns
// the offset, within `out`, just after the last byte that gives a pixel.
std::size_t appendRuns(std::string& out, const std::vector<unsigned>& row, bool fourBits) {
    std::size_t lastPixelByte = out.size();
    std::size_t x = 0;
    while (x < row.size()) {
        // Measures two candidates from `x`: `same` ends the stretch of equal indexes, `literal`
        // ends the stretch in which each index differs from its successor. Both stop at 255, the
        // most a count byte holds.
        std::size_t same = x + 1;
        while (same < row.size() && row[same] == row[x] && same - x < 255) {
            ++same;
        }
        std::size_t literal = x;
        while (literal < row.size() && literal - x < 255 &&
               (literal + 1 >= row.size() || row[literal + 1] != row[literal])) {
            ++literal;
        }
        // Literal runs need at least three indexes because a zero followed by 0, 1 or 2 is an
        // end-of-line, end-of-bitmap or move code. At 8 bits, 1 2 3 4 4 becomes 00 03 01 02 03 00,
        // then 02 04.
        if (same - x >= 2 || literal - x < 3) {
            out += static_cast<char>(same - x);
            // An RLE4 run alternates between the two halves of its byte, so the index goes into
            // both.
            out += static_cast<char>(fourBits ? (row[x] << 4 | row[x]) : row[x]);
            lastPixelByte = out.size();
            x = same;
            continue;
        }
        const std::size_t count = literal - x;
        out += '\0';
        out += static_cast<char>(count);
        std::size_t bytes = 0;
        if (fourBits) {
            // Two indexes share a byte, the earlier in the high half; an odd count leaves the last
            // low half 0. Five indexes take three bytes and then one of padding.
            for (std::size_t k = 0; k < count; k += 2) {
                const unsigned low = k + 1 < count ? row[x + k + 1] : 0;
                out += static_cast<char>(row[x + k] << 4 | low);
                ++bytes;
            }
        } else {
            for (std::size_t k = 0; k < count; ++k) {
                out += static_cast<char>(row[x + k]);
                ++bytes;
            }
        }
        // Taken before the padding, which gives no pixel.
        lastPixelByte = out.size();
        if (bytes % 2 != 0) {
            out += '\0';
        }
        x = literal;
    }
    return lastPixelByte;
}

} // namespace

// The palette and pixel data are built before any header, because the header's offsets and sizes
// depend on them; the parts are then joined in file order. Palette and run-length depths first
// collect a row's indexes, while the other depths write pixel bytes directly.
EncodedBmp encodeBmpVariant(const QImage& source, const BmpVariant& v) {
    const QImage image = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                         : QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    // The enumerators' values are the header sizes in bytes, so this number also goes into the
    // file.
    const auto headerSize = static_cast<std::uint32_t>(v.header);
    const bool bitfields = v.coding == Coding::Bitfields;
    const bool rle = v.coding == Coding::Rle8 || v.coding == Coding::Rle4;
    const bool paletted = v.bits <= 8;
    const Palette palette = paletted ? paletteOf(image, v.bits, v.coloursUsed) : Palette{};
    // Headers of 108 bytes or more hold the masks themselves; a shorter one is followed by three
    // masks of four bytes when bit fields are used.
    const std::uint32_t masksAfterHeader = bitfields && headerSize < 108 ? 12 : 0;
    const std::uint32_t entryBytes = v.header == Header::Os2 ? 3 : 4;
    // A Windows header with a full 8-bit palette gives 14 + 40 + 0 + 256 * 4 = 1078; an OS/2 1.x
    // header with two colours gives 14 + 12 + 2 * 3 = 32.
    const auto pixelOffset = static_cast<std::uint32_t>(14 + headerSize + masksAfterHeader +
                                                        palette.colours.size() * entryBytes);

    // The stored rows, bottom first unless top-down.
    EncodedBmp encoded;
    std::string pixels;
    // Rows are padded to four bytes: five pixels of 24 bits are (120 + 31) / 32 * 4 = 16 bytes,
    // the last one padding.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * v.bits + 31) / 32 * 4;
    for (int k = 0; k < height; ++k) {
        const int y = v.topDown ? k : height - 1 - k;
        std::vector<unsigned> indexes;
        std::string row;
        for (int x = 0; x < width; ++x) {
            const QRgb c = image.pixel(x, y);
            if (paletted) {
                indexes.push_back(palette.index.at(c | 0xFF000000u));
                continue;
            }
            std::uint32_t value = 0;
            if (bitfields || v.bits == 32) {
                const auto& m = v.masks;
                value = bitfields ? inMask(qRed(c), m[0]) | inMask(qGreen(c), m[1]) |
                                        inMask(qBlue(c), m[2]) | inMask(qAlpha(c), m[3])
                                  : (c & 0x00FFFFFFu) | inMask(qAlpha(c), m[3]);
            } else if (v.bits == 16) {
                value = static_cast<std::uint32_t>((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 |
                                                   qBlue(c) >> 3);
            } else {
                value = c & 0x00FFFFFFu;
            }
            // Lowest byte first, so a 24-bit pixel is stored as blue, green, red.
            for (int b = 0; b < v.bits / 8; ++b) {
                row += static_cast<char>(value >> (8 * b) & 0xFF);
            }
        }
        if (rle) {
            const std::size_t end = appendRuns(pixels, indexes, v.coding == Coding::Rle4);
            // appendRuns counts within `pixels`, so the offset of the pixel data is added to get a
            // position in the file. The row's end mark comes later and is not counted.
            encoded.rowEnds.push_back(pixelOffset + end);
            pixels += k + 1 < height ? std::string("\0\0", 2) : std::string("\0\1", 2);
            continue;
        }
        if (paletted) {
            row.assign(rowBytes, '\0');
            for (int x = 0; x < width; ++x) {
                const int bit = x * v.bits;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0; at 1 bit, x = 9 lands in byte 1, shifted by 6.
                row[static_cast<std::size_t>(bit / 8)] = static_cast<char>(
                    static_cast<unsigned char>(row[static_cast<std::size_t>(bit / 8)]) |
                    indexes[static_cast<std::size_t>(x)] << (8 - v.bits - bit % 8));
            }
        }
        row.resize(rowBytes, '\0');
        pixels += row;
        encoded.rowEnds.push_back(pixelOffset + pixels.size());
    }

    std::string& out = encoded.bytes;
    out = "BM";
    appendLittle32(out, static_cast<std::uint32_t>(pixelOffset + pixels.size() + v.icc.size()));
    appendLittle32(out, 0);
    appendLittle32(out, pixelOffset);
    appendLittle32(out, headerSize);
    // A negative height is how a BMP says that its rows run from top to bottom.
    const std::int32_t storedHeight = v.topDown ? -height : height;
    if (v.header == Header::Os2) {
        appendLittle16(out, static_cast<unsigned>(width));
        appendLittle16(out, static_cast<unsigned>(storedHeight) & 0xFFFF);
        appendLittle16(out, 1);
        appendLittle16(out, static_cast<unsigned>(v.bits));
    } else {
        appendLittle32(out, static_cast<std::uint32_t>(width));
        appendLittle32(out, static_cast<std::uint32_t>(storedHeight));
        appendLittle16(out, 1);
        appendLittle16(out, static_cast<unsigned>(v.bits));
        appendLittle32(out, static_cast<std::uint32_t>(v.coding));
        appendLittle32(out, static_cast<std::uint32_t>(pixels.size()));
        appendLittle32(out, 2835);
        appendLittle32(out, 2835);
        appendLittle32(out, static_cast<std::uint32_t>(v.coloursUsed));
        appendLittle32(out, 0);
        // The 40 bytes written so far need 24 more to reach the 64 that the header states.
        if (v.header == Header::Os2v2) {
            out += std::string(24, '\0');
        }
        if (headerSize >= 108) {
            for (const std::uint32_t mask : v.masks) {
                appendLittle32(out, mask);
            }
            const bool embedded = v.header == Header::V5 && !v.icc.empty();
            appendLittle32(out, embedded ? 0x4D424544 : 0x73524742); // "MBED" or "sRGB"
            out += std::string(36 + 12, '\0');                       // end points and gammas
            if (v.header == Header::V5) {
                appendLittle32(out, 4); // rendering for pictures
                // The profile's offset counts from the information header, hence the - 14. With
                // pixels at 138 and 16 bytes of them, the field holds 140 and the profile starts
                // at byte 154.
                appendLittle32(
                    out,
                    embedded ? static_cast<std::uint32_t>(pixelOffset - 14 + pixels.size()) : 0);
                appendLittle32(out, static_cast<std::uint32_t>(v.icc.size()));
                appendLittle32(out, 0);
            }
        }
    }
    if (masksAfterHeader != 0) {
        for (int k = 0; k < 3; ++k) {
            appendLittle32(out, v.masks[static_cast<std::size_t>(k)]);
        }
    }
    for (const QRgb colour : palette.colours) {
        out += static_cast<char>(qBlue(colour));
        out += static_cast<char>(qGreen(colour));
        out += static_cast<char>(qRed(colour));
        if (entryBytes == 4) {
            out += '\0';
        }
    }
    out += pixels;
    out += v.icc;
    return encoded;
}

// At 16 bits the answer is yes whatever the masks. Of the other layouts only 32-bit bit fields can
// qualify, through a non-zero mask narrower or wider than eight bits.
bool hasChannelsToWiden(const BmpVariant& v) {
    if (v.bits == 16) {
        return true;
    }
    if (v.bits != 32 || v.coding != Coding::Bitfields) {
        return false;
    }
    return std::any_of(v.masks.begin(), v.masks.end(), [](std::uint32_t mask) {
        return mask != 0 && std::bit_width(mask >> std::countr_zero(mask)) != 8;
    });
}

QImage widenedAsStored(const QImage& source, const BmpVariant& v) {
    const bool bitfields = v.coding == Coding::Bitfields;
    // Plain 16-bit pixels ignore the variant's masks, alpha included, and so come out opaque.
    const std::array<std::uint32_t, 4> masks = bitfields || v.bits == 32 ? v.masks : Rgb555;
    const bool alpha = masks[3] != 0;
    const QImage image =
        source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage shown(image.size(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int channels[] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
            // What a channel without a mask shows: no colour, full opacity.
            int out[4] = {0, 0, 0, 255};
            for (std::size_t k = 0; k < 4; ++k) {
                if (masks[k] == 0) {
                    continue;
                }
                // Runs the encoder's loss and the reader's widening in one go: red 200 in plain
                // 16-bit pixels is stored as 25 and shown as 200 | 200 >> 5 = 206.
                out[k] = widened(stored(channels[k], k, masks[k], v), masks[k]);
            }
            const QRgb pixel = qRgba(out[0], out[1], out[2], out[3]);
            // setPixel stores the value as given, so for the premultiplied format the colours must
            // be scaled by alpha beforehand.
            shown.setPixel(x, y, alpha ? qPremultiply(pixel) : pixel);
        }
    }
    return shown;
}

} // namespace testsupport
