// A GIF writer (Qt has none): global palette, LZW-compressed frames.
#include "tests/support/LittleEndian.h"
#include "tests/support/PictureFiles.h"

#include <array>
#include <map>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr int MaxCodeBits = 12;
constexpr int MaxCodes = 1 << MaxCodeBits;

// Codes of varying width packed from the lowest bit up, cut into sub-blocks of up to 255 bytes.
class CodeWriter {
  public:
    // Whole bytes leave at once, so at most 7 bits wait between calls and 7 + 12 fit the 32-bit
    // buffer. Codes 4, 1 and 5 of 3 bits each make 4 | 1 << 3 | 5 << 6 = 0x14C: 0x4C is written
    // and one bit, a 1, waits.
    void write(unsigned code, int bits) {
        pending_ |= static_cast<std::uint32_t>(code) << pendingBits_;
        pendingBits_ += bits;
        while (pendingBits_ >= 8) {
            bytes_ += static_cast<char>(pending_ & 0xFF);
            pending_ >>= 8;
            pendingBits_ -= 8;
        }
    }

    // To be called once, after the last code: bytes_ is not emptied, so a second call would append
    // the same blocks again. The last partial byte is padded with zero bits. 600 bytes become
    // blocks of 255, 255 and 90, and a zero length ends the chain.
    void appendBlocksTo(std::string& out) {
        if (pendingBits_ > 0) {
            bytes_ += static_cast<char>(pending_ & 0xFF);
            pending_ = 0;
            pendingBits_ = 0;
        }
        for (std::size_t at = 0; at < bytes_.size(); at += 255) {
            const std::size_t length = std::min<std::size_t>(255, bytes_.size() - at);
            out += static_cast<char>(length);
            out.append(bytes_, at, length);
        }
        out += '\0';
    }

  private:
    std::string bytes_;
    std::uint32_t pending_ = 0;
    int pendingBits_ = 0;
};

// The string table of the compressor: which code stands for a known code followed by an index.
class CodeTable {
  public:
    // Needed before the first find as well: the array starts out as zeros, which are not Empty,
    // and a search stops only at an Empty slot or a match.
    void clear() { slots_.fill(Empty); }

    // Linear probing. The search ends because fewer than 4096 codes are ever held in 8191 slots,
    // so an Empty one is always met.
    int find(int prefix, unsigned index) const {
        for (std::size_t slot = start(prefix, index);; slot = (slot + 1) % Size) {
            if (slots_[slot] == Empty) {
                return -1;
            }
            if (keyOf(slots_[slot]) == key(prefix, index)) {
                return static_cast<int>(slots_[slot] & 0xFFF);
            }
        }
    }

    // The pair must not be in the table yet, as no check is made for duplicates; compressIndexes
    // adds only after find has failed.
    void add(int prefix, unsigned index, int code) {
        std::size_t slot = start(prefix, index);
        while (slots_[slot] != Empty) {
            slot = (slot + 1) % Size;
        }
        // The upper 20 bits hold the key (12 of prefix, 8 of index), the lower 12 the code. No
        // entry can equal Empty: that would take prefix 4095 with code 4095, and a prefix is
        // always an older, lower code than its entry.
        slots_[slot] = key(prefix, index) << 12 | static_cast<std::uint32_t>(code);
    }

  private:
    static constexpr std::size_t Size = 8191; // a prime above the 4096 codes
    static constexpr std::uint32_t Empty = 0xFFFFFFFFu;
    static std::uint32_t key(int prefix, unsigned index) {
        return static_cast<std::uint32_t>(prefix) << 8 | index;
    }
    static std::uint32_t keyOf(std::uint32_t slot) { return slot >> 12; }
    static std::size_t start(int prefix, unsigned index) {
        // The product wraps modulo 2^32, which is well defined for unsigned values, and spreads
        // neighbouring keys over the table.
        return key(prefix, index) * 2654435761u % Size;
    }

    std::array<std::uint32_t, Size> slots_{};
};

// LZW as GIF uses it: codes grow from minimum size + 1 bits up to 12; a full table is cleared.
void compressIndexes(const std::vector<unsigned char>& indexes, int minimumCodeSize,
                     std::string& out) {
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    CodeWriter writer;
    CodeTable table;
    table.clear();
    int codeBits = minimumCodeSize + 1;
    int nextCode = clearCode + 2;
    writer.write(static_cast<unsigned>(clearCode), codeBits);

    // Holds the code of the longest string matched so far; a single index is its own code. There
    // must be at least one index, which encodeGif ensures by refusing null frames.
    int prefix = indexes.front();
    for (std::size_t i = 1; i < indexes.size(); ++i) {
        const unsigned index = indexes[i];
        const int known = table.find(prefix, index);
        if (known >= 0) {
            prefix = known;
            continue;
        }
        writer.write(static_cast<unsigned>(prefix), codeBits);
        if (nextCode < MaxCodes) {
            table.add(prefix, index, nextCode++);
            // The reader widens its codes one code later than the writer adds the entry.
            if (nextCode > (1 << codeBits) && codeBits < MaxCodeBits) {
                // With a minimum size of 2, codes start at 6 and 3 bits wide. Adding 6 and 7
                // brings nextCode to 8, still 3 bits; adding 8 brings it to 9, and the next code
                // is written with 4.
                ++codeBits;
            }
        } else {
            // The clear code still goes out at the full 12 bits; only then do both sides fall back
            // to the starting width. The pair just looked up is not added, and its index begins
            // the first string of the new table.
            writer.write(static_cast<unsigned>(clearCode), codeBits);
            table.clear();
            codeBits = minimumCodeSize + 1;
            nextCode = clearCode + 2;
        }
        prefix = static_cast<int>(index);
    }
    writer.write(static_cast<unsigned>(prefix), codeBits);
    writer.write(static_cast<unsigned>(endCode), codeBits);
    writer.appendBlocksTo(out);
}

// The frames' own colours when they fit, else the 6x7x6 cube.
struct Palette {
    std::vector<QRgb> colours;
    std::map<QRgb, unsigned char> exact;
    bool cube = false;

    // Without the cube, the colour must be one that paletteFor saw, with its fourth byte 0xFF, or
    // at() throws.
    unsigned char indexOf(QRgb colour) const {
        if (!cube) {
            return exact.at(colour);
        }
        // Rounds each channel to its nearest level. (200, 100, 50) gives levels 4, 2 and 1, so
        // index (4 * 7 + 2) * 6 + 1 = 181, which holds (204, 85, 51).
        const int r = (qRed(colour) * 5 + 127) / 255;
        const int g = (qGreen(colour) * 6 + 127) / 255;
        const int b = (qBlue(colour) * 5 + 127) / 255;
        return static_cast<unsigned char>((r * 7 + g) * 6 + b);
    }
};

Palette paletteFor(const std::vector<QImage>& frames) {
    Palette palette;
    for (const QImage& frame : frames) {
        for (int y = 0; y < frame.height() && !palette.cube; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb colour = row[x] | 0xFF000000u;
                if (palette.exact.count(colour) == 0) {
                    // The 257th distinct colour switches to the cube. The break leaves only this
                    // row; the test of cube in the row loop then skips the remaining rows of every
                    // frame.
                    if (palette.colours.size() == 256) {
                        palette.cube = true;
                        break;
                    }
                    palette.exact.emplace(colour,
                                          static_cast<unsigned char>(palette.colours.size()));
                    palette.colours.push_back(colour);
                }
            }
        }
    }
    if (palette.cube) {
        palette.colours.clear();
        // The nesting, blue fastest and red slowest, must match the formula in indexOf. It yields
        // 252 colours.
        for (int r = 0; r < 6; ++r) {
            for (int g = 0; g < 7; ++g) {
                for (int b = 0; b < 6; ++b) {
                    palette.colours.push_back(qRgb(r * 255 / 5, g * 255 / 6, b * 255 / 5));
                }
            }
        }
    }
    return palette;
}

} // namespace

std::string encodeGif(const std::vector<QImage>& sourceFrames, int delayCentiseconds) {
    if (sourceFrames.empty()) {
        throw std::invalid_argument("a GIF needs at least one frame");
    }
    std::vector<QImage> frames;
    for (const QImage& frame : sourceFrames) {
        if (frame.size() != sourceFrames.front().size() || frame.isNull()) {
            throw std::invalid_argument("GIF frames must share one size");
        }
        frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
    }
    const int width = frames.front().width(), height = frames.front().height();
    const Palette palette = paletteFor(frames);
    int tableBits = 1;
    // The smallest power of two that holds the palette, from 2 to 256 entries: 5 colours need 3
    // bits, the cube 8.
    while ((1u << tableBits) < palette.colours.size()) {
        ++tableBits;
    }

    std::string out = "GIF89a";
    appendLittle16(out, static_cast<unsigned>(width));
    appendLittle16(out, static_cast<unsigned>(height));
    out += static_cast<char>(0x80 | 0x70 | (tableBits - 1)); // global table, 8-bit colour
    out += '\0';                                             // background: index 0
    out += '\0';                                             // square pixels
    // The header announces exactly 2^tableBits entries, so unused ones are filled with black.
    for (std::size_t i = 0; i < (1u << tableBits); ++i) {
        const QRgb colour = i < palette.colours.size() ? palette.colours[i] : 0;
        out += static_cast<char>(qRed(colour));
        out += static_cast<char>(qGreen(colour));
        out += static_cast<char>(qBlue(colour));
    }
    if (frames.size() > 1) {
        // The hex escape \x0B ends at the N, which is no hex digit. Zero bytes are appended
        // separately because a C string would stop at them.
        out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
        appendLittle16(out, 0); // loop for ever
        out += '\0';
    }
    for (const QImage& frame : frames) {
        out += "\x21\xF9\x04";
        out += '\x04'; // keep the frame when the next comes; no transparency
        appendLittle16(out, static_cast<unsigned>(delayCentiseconds));
        out += '\0';
        out += '\0';
        out += '\x2C';
        appendLittle16(out, 0);
        appendLittle16(out, 0);
        appendLittle16(out, static_cast<unsigned>(width));
        appendLittle16(out, static_cast<unsigned>(height));
        out += '\0'; // no local table, not interlaced
        std::vector<unsigned char> indexes;
        indexes.reserve(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                indexes.push_back(palette.indexOf(row[x] | 0xFF000000u));
            }
        }
        // GIF allows no code size below 2, so a picture of one or two colours, with a 1-bit table,
        // still uses 2.
        const int minimumCodeSize = std::max(2, tableBits);
        out += static_cast<char>(minimumCodeSize);
        compressIndexes(indexes, minimumCodeSize, out);
    }
    out += '\x3B';
    return out;
}

} // namespace testsupport
