/*
 * Builds BMP and GIF files as byte strings, some valid but unusual in layout, some broken at a
 * chosen spot. The BMPs made here gather header values, palette and pixel bytes in a BmpParts,
 * which assemble lays out as a file; the run-length ones first number their colours with indexed
 * and turn the rows into runs. The other BMPs and the GIFs come from the common encoders, whose
 * output is then patched or cut, or which are given unusual options. Calls share nothing but
 * constants, so their order does not matter.
 */
#include "tests/support/hostile/HostileBytes.h"

#include "tests/support/pictures/LittleEndian.h"
#include "tests/support/pictures/PictureFiles.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace hostile {

namespace {

constexpr std::uint32_t BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3;

// Everything a BMP file with a 40-byte info header holds.
struct BmpParts {
    // 40 (the common info header) or 108 (version 4, which holds the masks itself).
    std::uint32_t headerSize = 40;
    std::int32_t width = 0;
    // Negative for a file that stores its top row first; the pixels must then be packed in that
    // order too.
    std::int32_t height = 0;
    unsigned bits = 24;
    std::uint32_t compression = BiRgb;
    std::vector<QRgb> palette;
    // Left empty unless the compression is BiBitfields. A version 4 header needs all four, since
    // they fill fixed fields in it.
    std::vector<std::uint32_t> masks;
    std::string pixels;
};

// Writes the file header, info header, masks, palette and pixels in that order, deriving the sizes
// and the pixel offset from the parts. It checks nothing, so the parts must agree with one
// another.
std::string assemble(const BmpParts& parts) {
    const bool version4 = parts.headerSize == 108;
    // Masks add to the offset when they follow a 40-byte header; in version 4 they are already
    // counted in the 108 bytes. With three masks and no palette the pixels start at 14 + 40 + 12 =
    // 66, and in version 4 at 14 + 108 = 122.
    const auto offset = static_cast<std::uint32_t>(
        14 + parts.headerSize + (version4 ? 0 : 4 * parts.masks.size()) + 4 * parts.palette.size());
    std::string out = "BM";
    testsupport::appendLittle32(out, offset + static_cast<std::uint32_t>(parts.pixels.size()));
    testsupport::appendLittle32(out, 0);
    testsupport::appendLittle32(out, offset);
    testsupport::appendLittle32(out, parts.headerSize);
    testsupport::appendLittle32(out, static_cast<std::uint32_t>(parts.width));
    // The cast keeps the two's complement bits of a negative height: -48 is stored as 0xFFFFFFD0.
    testsupport::appendLittle32(out, static_cast<std::uint32_t>(parts.height));
    testsupport::appendLittle16(out, 1);
    testsupport::appendLittle16(out, parts.bits);
    testsupport::appendLittle32(out, parts.compression);
    testsupport::appendLittle32(out, static_cast<std::uint32_t>(parts.pixels.size()));
    testsupport::appendLittle32(out, 2835);
    testsupport::appendLittle32(out, 2835);
    testsupport::appendLittle32(out, static_cast<std::uint32_t>(parts.palette.size()));
    testsupport::appendLittle32(out, 0);
    for (const std::uint32_t mask : parts.masks) {
        testsupport::appendLittle32(out, mask);
    }
    // The fields so far take 40 bytes and the four masks 16; these 4 + 48 bytes bring the header
    // to the 108 it declares.
    if (version4) {
        out += "BGRs";                     // sRGB, named backwards as little-endian text
        out += std::string(36 + 12, '\0'); // end points and gamma, unused for sRGB
    }
    for (const QRgb colour : parts.palette) {
        out += static_cast<char>(qBlue(colour));
        out += static_cast<char>(qGreen(colour));
        out += static_cast<char>(qRed(colour));
        out += '\0';
    }
    return out + parts.pixels;
}

QImage rgb32(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// Rows of packed pixels, each padded to four bytes, bottom row first unless `topDown`.
template <class PutPixel>
std::string packedRows(const QImage& image, unsigned bytesPerPixel, bool topDown, PutPixel put) {
    // Rounds up to a multiple of four: 5 pixels of 3 bytes are 15 bytes, stored as 16.
    const std::size_t rowBytes = (image.width() * bytesPerPixel + 3) / 4 * 4;
    std::string out;
    for (int k = 0; k < image.height(); ++k) {
        const int y = topDown ? k : image.height() - 1 - k;
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            put(row, image.pixel(x, y));
        }
        row.resize(rowBytes, '\0');
        out += row;
    }
    return out;
}

// The image's colours as a palette and each pixel's index in it.
struct Indexed {
    std::vector<QRgb> palette;
    std::vector<std::vector<unsigned>> rows; // top row first
};

// Numbers the colours in the order they are first met, from the top left, so the same image gives
// the same indexes on every call. rleParts relies on this when it works out the palette apart from
// the run data. Throws if there are more than maxColours.
Indexed indexed(const QImage& image, std::size_t maxColours) {
    Indexed result;
    std::map<QRgb, unsigned> index;
    for (int y = 0; y < image.height(); ++y) {
        std::vector<unsigned> row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = image.pixel(x, y) | 0xFF000000u;
            // The new index is the palette size before the colour is added. For a colour already
            // known, emplace changes nothing and `at` points to its first index.
            const auto [at, added] = index.emplace(colour, result.palette.size());
            if (added) {
                result.palette.push_back(colour);
            }
            row.push_back(at->second);
        }
        result.rows.push_back(std::move(row));
    }
    if (result.palette.size() > maxColours) {
        throw std::invalid_argument("too many colours for a run-length encoded BMP");
    }
    return result;
}

// Runs of equal indexes of one row, each at most 255 pixels long, as (count, byte) pairs.
std::string encodedRuns(const std::vector<unsigned>& row, bool fourBits) {
    std::string out;
    for (std::size_t x = 0; x < row.size();) {
        std::size_t end = x;
        // The count has to fit one byte, so a run of 300 equal pixels becomes two pairs, 255 and
        // 45. It is at least 1, which keeps a pair from being read as an escape, whose first byte
        // is 0.
        while (end < row.size() && row[end] == row[x] && end - x < 255) {
            ++end;
        }
        out += static_cast<char>(end - x);
        // With four bits the byte holds two pixels, so the index goes into both halves: index 3
        // gives 0x33.
        out += static_cast<char>(fourBits ? (row[x] << 4 | row[x]) : row[x]);
        x = end;
    }
    return out;
}

// The length is given because a string built from the literal alone would stop at its first zero
// byte.
const std::string EndOfLine("\0\0", 2);
const std::string EndOfBitmap("\0\1", 2);

// Wraps run data, sound or damaged, in a BMP with a matching header and palette. The data must use
// the indexes that indexed gives for this same image, or the colours will not match.
BmpParts rleParts(const QImage& image, BmpLayout layout, std::string pixels) {
    const bool four = layout == BmpLayout::Rle4;
    BmpParts parts;
    parts.width = image.width();
    parts.height = image.height();
    parts.bits = four ? 4 : 8;
    parts.compression = four ? BiRle4 : BiRle8;
    parts.palette = indexed(rgb32(image), four ? 16 : 256).palette;
    // Unused entries get colours of their own, so that a stray index shows.
    for (std::size_t i = parts.palette.size(); i < (four ? 16u : 256u); ++i) {
        const int level = static_cast<int>(i);
        parts.palette.push_back(qRgb(level, 255 - level, level * 7 % 256));
    }
    parts.pixels = std::move(pixels);
    return parts;
}

std::string rleData(const Indexed& pixels, bool fourBits, bool withEndMarks) {
    std::string out;
    // The rows are held top first but a run-length BMP is stored bottom first, hence the reverse
    // walk.
    for (auto row = pixels.rows.rbegin(); row != pixels.rows.rend(); ++row) {
        out += encodedRuns(*row, fourBits);
        if (withEndMarks) {
            out += EndOfLine;
        }
    }
    return withEndMarks ? out + EndOfBitmap : out;
}

bool isRle(BmpLayout layout) {
    return layout == BmpLayout::Rle8 || layout == BmpLayout::Rle4;
}

// Where the first image descriptor of a GIF starts.
std::size_t firstImageDescriptor(const std::string& gif) {
    const auto byte = [&gif](std::size_t at) { return static_cast<unsigned char>(gif.at(at)); };
    // The signature takes 6 bytes and the screen descriptor 7.
    std::size_t at = 13;
    if (byte(10) & 0x80) {
        // The low three bits n of the flags stand for 2^(n+1) colours of three bytes: with n = 7
        // that is 3 << 8 = 768 bytes.
        at += 3u << ((byte(10) & 7) + 1);
    }
    while (byte(at) == 0x21) {
        // Skips the introducer and label of an extension, then its sub-blocks, each led by its
        // length, up to the zero length that closes them.
        at += 2;
        while (byte(at) != 0) {
            at += 1 + byte(at);
        }
        ++at;
    }
    if (byte(at) != 0x2C) {
        throw std::invalid_argument("the GIF has no image descriptor");
    }
    return at;
}

} // namespace

std::string bmpIn(const QImage& source, BmpLayout layout) {
    const QImage image = rgb32(source);
    BmpParts parts;
    parts.width = image.width();
    parts.height = image.height();
    switch (layout) {
    case BmpLayout::Rgb555:
        parts.bits = 16;
        parts.pixels = packedRows(image, 2, false, [](std::string& row, QRgb c) {
            // Keeps the top five bits of each channel, with red highest and the top bit clear:
            // white becomes 0x7FFF.
            testsupport::appendLittle16(row, (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 |
                                                 qBlue(c) >> 3);
        });
        break;
    case BmpLayout::Bitfields565:
        parts.bits = 16;
        parts.compression = BiBitfields;
        parts.masks = {0xF800, 0x07E0, 0x001F};
        parts.pixels = packedRows(image, 2, false, [](std::string& row, QRgb c) {
            // Green keeps six bits here, as its mask 0x07E0 has room for; pure red becomes 0xF800
            // and white 0xFFFF.
            testsupport::appendLittle16(row, (qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 |
                                                 qBlue(c) >> 3);
        });
        break;
    case BmpLayout::Bitfields32:
        parts.bits = 32;
        parts.compression = BiBitfields;
        parts.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
        parts.pixels = packedRows(image, 4, false, [](std::string& row, QRgb c) {
            testsupport::appendLittle32(
                row, static_cast<std::uint32_t>(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16));
        });
        break;
    case BmpLayout::V4Alpha32:
        parts.headerSize = 108;
        parts.bits = 32;
        parts.compression = BiBitfields;
        parts.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        parts.pixels = packedRows(image, 4, false, [](std::string& row, QRgb c) {
            // A QRgb already has the layout 0xAARRGGBB that the four masks describe, so it is
            // written as it is.
            testsupport::appendLittle32(row, c | 0xFF000000u);
        });
        break;
    case BmpLayout::TopDown24:
        // The negative height and the topDown argument below go together; changing just one would
        // turn the picture upside down.
        parts.height = -image.height();
        parts.pixels = packedRows(image, 3, true, [](std::string& row, QRgb c) {
            row += static_cast<char>(qBlue(c));
            row += static_cast<char>(qGreen(c));
            row += static_cast<char>(qRed(c));
        });
        break;
    case BmpLayout::Rle8:
    case BmpLayout::Rle4: {
        const bool four = layout == BmpLayout::Rle4;
        return assemble(
            rleParts(image, layout, rleData(indexed(image, four ? 16 : 256), four, true)));
    }
    }
    return assemble(parts);
}

std::string damagedRle(const QImage& source, BmpLayout layout, RleDamage damage) {
    if (!isRle(layout)) {
        throw std::invalid_argument("only run-length encoded layouts can have damaged runs");
    }
    const QImage image = rgb32(source);
    const bool four = layout == BmpLayout::Rle4;
    const Indexed pixels = indexed(image, four ? 16 : 256);
    std::string data;
    switch (damage) {
    case RleDamage::EndsEarly:
        // The last row in memory is the first one in the file, so the bottom row is drawn and the
        // rest stays unwritten.
        data = encodedRuns(pixels.rows.back(), four) + EndOfBitmap;
        break;
    case RleDamage::SkipsPixels: {
        // The bottom row, then a jump 20 rows up, then the rows from there on.
        const std::size_t height = pixels.rows.size();
        // The end-of-line mark has already moved on to row 1 from the bottom, so the jump of 0
        // right and 20 (0x14) up lands on row 21. The loop starts there, leaving rows 1 to 20
        // unwritten.
        data =
            encodedRuns(pixels.rows[height - 1], four) + EndOfLine + std::string("\0\2\0\x14", 4);
        for (std::size_t k = 21; k < height; ++k) {
            data += encodedRuns(pixels.rows[height - 1 - k], four) + EndOfLine;
        }
        data += EndOfBitmap;
        break;
    }
    case RleDamage::CutInHalf: {
        const std::string whole = assemble(rleParts(image, layout, rleData(pixels, four, true)));
        // What is not run data is header and palette. These stay whole and still state the full
        // sizes; with a 118-byte header and 1000 bytes of runs, 618 bytes are kept.
        const std::size_t header = whole.size() - rleData(pixels, four, true).size();
        return whole.substr(0, header + (whole.size() - header) / 2);
    }
    case RleDamage::DeltaPastTheEnd:
        // Moves 255 pixels right and 255 rows up before the first run; the complete sound data
        // follows.
        data = std::string("\0\2\xFF\xFF", 4) + rleData(pixels, four, true);
        break;
    case RleDamage::RunsPastTheRow:
        for (std::size_t y = 0; y < pixels.rows.size(); ++y) {
            // Three runs of 255 pixels of the first colour.
            data += std::string("\xFF\0\xFF\0\xFF\0", 6) + EndOfLine;
        }
        data += EndOfBitmap;
        break;
    case RleDamage::AbsoluteTooLong:
        // Announces 255 literal pixels, but the ten bytes that follow hold 10 at eight bits or 20
        // at four.
        data = std::string("\0\xFF", 2) + std::string(10, '\1');
        break;
    case RleDamage::NoEndMarks:
        data = rleData(pixels, four, false);
        break;
    }
    return assemble(rleParts(image, layout, data));
}

std::string bmpClaimingSize(const QImage& image, std::int32_t width, std::int32_t height) {
    std::string bmp = testsupport::encodeBmp(image);
    // The width is at byte 18 and the height at 22, just after the 14-byte file header and the
    // 4-byte header size. The size fields and pixel data stay those of the real image.
    testsupport::patchLittle32(bmp, 18, static_cast<std::uint32_t>(width));
    testsupport::patchLittle32(bmp, 22, static_cast<std::uint32_t>(height));
    return bmp;
}

std::string bmpWithPixelOffset(const QImage& image, std::uint32_t offset) {
    std::string bmp = testsupport::encodeBmp(image);
    testsupport::patchLittle32(bmp, 10, offset);
    return bmp;
}

std::string interlacedGif(const QImage& image) {
    return testsupport::encodeGif({image}, {.interlaced = true});
}

std::string gifWithEmptyScreen(const QImage& image) {
    return testsupport::encodeGif({image}, {.screen = QSize(0, 0)});
}

std::string gifWithoutImage(int width, int height) {
    return testsupport::encodeGif({}, {.screen = QSize(width, height)});
}

// giflib writes whole files only: the cut is made here.
std::string cutGif(const QImage& image, double share) {
    const std::string gif = testsupport::encodeGif({image});
    // Past the descriptor (10 bytes) and the code size byte: the compressed data.
    const std::size_t data = firstImageDescriptor(gif) + 11;
    // The share applies to the bytes from the compressed data on, not to the whole file: with data
    // at 800 in a file of 1000 bytes, a share of 0.5 keeps 900. Even a share of 0 leaves the
    // headers and the code size byte.
    return gif.substr(
        0, data + static_cast<std::size_t>(static_cast<double>(gif.size() - data) * share));
}

} // namespace hostile
