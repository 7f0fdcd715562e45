#include "host/picture/bmp/BmpHeaders.h"

#include "host/picture/FileBytes.h"
#include "host/picture/Picture.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>

namespace host {

namespace {

constexpr std::uint64_t FileHeaderSize = 14;
// The information headers: OS/2 1.x (its sizes are 16-bit), Windows 3 (40 bytes), OS/2 2.x
// (read as far as Windows 3's fields), and versions 4 and 5 (with masks, colour space and, in
// version 5, a profile). Any other size is read as OS/2 1.x, as Qt's reader did.
constexpr std::uint32_t Os2Header = 12, WindowsHeader = 40, Os2v2Header = 64, V4Header = 108,
                        V5Header = 124;
constexpr std::uint32_t BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3;
// "MBED": a version-5 header whose profile is embedded in the file. A linked one ("LINK")
// names a file, which is never opened.
constexpr std::uint32_t ProfileEmbedded = 0x4D424544;

[[noreturn]] void refuse(const char* why) {
    throw PictureLoadError(std::string("BMP: ") + why);
}

// Little-endian fields read in order; running past the end of what was read refuses the file.
class Fields {
  public:
    Fields(FileBytes& bytes) : bytes_(bytes) {}
    std::uint32_t u32() { return u16() | std::uint32_t{u16()} << 16; }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint16_t u16() {
        uchar b[2];
        if (bytes_.read(b, 2) != 2) {
            refuse("the file ends inside its headers");
        }
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }

  private:
    FileBytes& bytes_;
};

BmpHeaders::Channel channel(std::uint32_t mask) {
    BmpHeaders::Channel c;
    if (mask == 0) {
        return c;
    }
    const auto low = static_cast<unsigned>(std::countr_zero(mask));
    const auto width = static_cast<unsigned>(std::bit_width(mask >> low));
    c.mask = mask;
    // A channel wider than eight bits keeps its top eight.
    c.shift = low + (width > 8 ? width - 8 : 0);
    const unsigned bits = std::min(width, 8u);
    for (unsigned value = 0; value < (1u << bits); ++value) {
        unsigned widened = value << (8 - bits);
        for (unsigned filled = bits; filled < 8; filled *= 2) {
            widened |= widened >> filled;
        }
        c.widened[value] = static_cast<std::uint8_t>(widened);
    }
    return c;
}

} // namespace

BmpHeaders readBmpHeaders(int fd, std::uint64_t fileSize) {
    FileBytes bytes(fd, 0);
    Fields in(bytes);
    if (in.u16() != ('B' | 'M' << 8)) {
        refuse("not a BMP file");
    }
    in.u32(); // the file's size, often wrong
    in.u32(); // reserved
    const std::uint32_t pixelOffset = in.u32();

    const std::uint32_t headerSize = in.u32();
    const bool windows = headerSize == WindowsHeader || headerSize == Os2v2Header ||
                         headerSize == V4Header || headerSize == V5Header;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bits = 0;
    std::uint32_t compression = BiRgb;
    std::uint32_t coloursUsed = 0;
    std::uint32_t masks[4] = {};
    std::uint32_t colourSpace = 0;
    std::uint32_t profileData = 0;
    std::uint32_t profileSize = 0;
    if (windows) {
        width = in.i32();
        height = in.i32();
        planes = in.u16();
        bits = in.u16();
        compression = in.u32();
        in.u32(); // image size
        in.u32(); // dots per metre
        in.u32();
        coloursUsed = in.u32();
        in.u32(); // important colours
        if (headerSize >= V4Header) {
            for (std::uint32_t& mask : masks) {
                mask = in.u32();
            }
            colourSpace = in.u32();
            for (int k = 0; k < 9 + 3; ++k) {
                in.u32(); // end points and gammas
            }
            if (headerSize == V5Header) {
                in.u32(); // intent
                profileData = in.u32();
                profileSize = in.u32();
                in.u32(); // reserved
            }
        }
    } else {
        width = in.i16();
        height = in.i16();
        planes = in.u16();
        bits = in.u16();
    }

    if ((bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
        planes != 1) {
        refuse("unknown depth");
    }
    const bool bitfields = compression == BiBitfields && (bits == 16 || bits == 32);
    if (!(compression == BiRgb || (bits == 4 && compression == BiRle4) ||
          (bits == 8 && compression == BiRle8) || bitfields)) {
        refuse("unknown compression");
    }
    if (width <= 0 || height == 0 || height == INT_MIN) {
        refuse("the picture has no pixels");
    }
    BmpHeaders headers;
    headers.size = QSize(width, std::abs(height));
    headers.topDown = height < 0;
    headers.bitsPerPixel = bits;
    headers.coding = BmpHeaders::Coding::Plain;
    if (compression == BiRle8) {
        headers.coding = BmpHeaders::Coding::Rle8;
    } else if (compression == BiRle4) {
        headers.coding = BmpHeaders::Coding::Rle4;
    }
    if (bytes.position() >= fileSize) {
        refuse("the file ends after its headers");
    }

    // The masks or the palette follow the information header.
    FileBytes rest(fd, FileHeaderSize + headerSize);
    Fields after(rest);
    if (headerSize < V4Header && bitfields) {
        for (int k = 0; k < 3; ++k) {
            masks[k] = after.u32();
        }
    }
    if (bits <= 8) {
        const std::uint32_t colours = coloursUsed != 0 ? coloursUsed : 1u << bits;
        if (colours < 1 || colours > 256) {
            refuse("a broken palette");
        }
        // Indexes beyond the palette show black; in a 1-bit picture with one colour, index 1
        // shows white.
        headers.palette.fill(qRgb(0, 0, 0));
        if (bits == 1) {
            headers.palette[1] = qRgb(255, 255, 255);
        }
        const std::size_t entry = headerSize == Os2Header ? 3 : 4;
        for (std::uint32_t i = 0; i < colours; ++i) {
            uchar bgr[4];
            if (rest.read(bgr, entry) != entry || rest.position() >= fileSize) {
                refuse("the file ends inside its palette");
            }
            headers.palette[i] = qRgb(bgr[2], bgr[1], bgr[0]);
        }
    } else if (bitfields) {
        headers.red = channel(masks[0]);
        headers.green = channel(masks[1]);
        headers.blue = channel(masks[2]);
        headers.alpha = channel(masks[3]);
        headers.hasAlpha = masks[3] != 0;
    } else if (bits == 16) {
        headers.red = channel(0x7C00);
        headers.green = channel(0x03E0);
        headers.blue = channel(0x001F);
    } else {
        headers.red = channel(0xFF0000);
        headers.green = channel(0xFF00);
        headers.blue = channel(0xFF);
        // A version 4 or 5 header can give an uncompressed 32-bit picture an alpha channel.
        if (bits == 32 && masks[3] == 0xFF000000) {
            headers.alpha = channel(masks[3]);
            headers.hasAlpha = true;
        }
    }
    // An offset that points back into the headers is not believed: the pixels follow them.
    headers.pixelOffset = std::max<std::uint64_t>(pixelOffset, rest.position());
    if (headerSize == V5Header && colourSpace == ProfileEmbedded) {
        headers.profileOffset = FileHeaderSize + profileData;
        headers.profileSize = profileSize;
    }
    return headers;
}

} // namespace host
