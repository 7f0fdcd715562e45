/*
 * Builds BMP and GIF files in strings, field by field, so that the size a header states and the
 * pixel data behind it can disagree. The BMP builders start from bmpHeaders, which writes headers
 * and palette, and append noise, runs or escape codes. The GIF builders append header, image
 * descriptor, code size and data blocks in that order, since a reader finds each part by where the
 * one before it ends. Nothing is kept between calls and the noise has a fixed seed, so equal
 * arguments give equal bytes.
 */
#include "tests/support/pictures/BmpGifClaims.h"

#include "tests/support/pictures/LittleEndian.h"

#include <algorithm>
#include <cstdint>

namespace testsupport {

namespace {

// A BMP's file and Windows 3 information headers and a palette of `colours` grey levels.
std::string bmpHeaders(int bits, QSize claimed, std::uint32_t compression, unsigned colours,
                       unsigned firstColour = 0) {
    // The pixels follow the 14-byte file header, the 40-byte information header and four bytes per
    // palette entry: 1078 for 256 colours, 54 without a palette.
    const std::uint32_t pixelOffset = 14 + 40 + 4 * colours;
    std::string out = "BM";
    appendLittle32(out, 0);
    appendLittle32(out, 0);
    appendLittle32(out, pixelOffset);
    appendLittle32(out, 40);
    appendLittle32(out, static_cast<std::uint32_t>(claimed.width()));
    appendLittle32(out, static_cast<std::uint32_t>(claimed.height()));
    appendLittle16(out, 1);
    appendLittle16(out, static_cast<unsigned>(bits));
    appendLittle32(out, compression);
    appendLittle32(out, 0);
    appendLittle32(out, 2835);
    appendLittle32(out, 2835);
    appendLittle32(out, colours);
    appendLittle32(out, 0);
    for (unsigned i = 0; i < colours; ++i) {
        const unsigned level = i == 0 ? firstColour : 0x010101u * (i * 255 / colours);
        out += static_cast<char>(level & 0xFF);
        out += static_cast<char>(level >> 8 & 0xFF);
        out += static_cast<char>(level >> 16 & 0xFF);
        out += '\0';
    }
    return out;
}

// Bytes that look like pixel data: no long runs of one value.
std::string noise(std::size_t length) {
    std::string out;
    // The start must not be zero: shifts and exclusive ors of zero would give only zeros.
    std::uint32_t state = 0x2545F491u;
    for (std::size_t i = 0; i < length; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        out += static_cast<char>(state & 0xFF);
    }
    return out;
}

// Entry 0 is also the background, so a caller picks the background by what it passes as `colour0`.
void appendGifHeader(std::string& out, QSize screen, unsigned colour0, unsigned colour1) {
    out += "GIF89a";
    appendLittle16(out, static_cast<unsigned>(screen.width()));
    appendLittle16(out, static_cast<unsigned>(screen.height()));
    out += '\x80'; // a global colour map of two entries
    out += '\0';   // background: entry 0
    out += '\0';
    for (const unsigned colour : {colour0, colour1}) {
        out += static_cast<char>(colour >> 16 & 0xFF);
        out += static_cast<char>(colour >> 8 & 0xFF);
        out += static_cast<char>(colour & 0xFF);
    }
}

void appendImageDescriptor(std::string& out, QSize frame) {
    out += ',';
    appendLittle16(out, 0);
    appendLittle16(out, 0);
    appendLittle16(out, static_cast<unsigned>(frame.width()));
    appendLittle16(out, static_cast<unsigned>(frame.height()));
    out += '\0';
}

} // namespace

std::string bmpClaim(int bitsPerPixel, QSize claimed, std::size_t fileBytes) {
    const unsigned colours = bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0;
    std::string out = bmpHeaders(bitsPerPixel, claimed, 0, colours);
    // At 1 bit, 1024 bytes leave 962 after the 62 of headers and palette, short of the 1024 that a
    // row of 8192 pixels needs. A `fileBytes` within the headers still gets one byte of pixels.
    return out + noise(fileBytes > out.size() ? fileBytes - out.size() : 1);
}

std::string rleClaim(bool fourBits, QSize claimed, std::size_t fileBytes) {
    std::string out = bmpHeaders(fourBits ? 4 : 8, claimed, fourBits ? 2 : 1, fourBits ? 16 : 256);
    // Each run is a count of 1 and an index byte. 2048 bytes of RLE8 leave room for 485 runs, so
    // 485 pixels.
    for (unsigned i = 0; out.size() + 2 <= fileBytes; ++i) {
        out += '\1';
        out += static_cast<char>(i * 37 & 0xFF);
    }
    return out;
}

std::string rleBmp(QSize size, bool fourBits, const std::vector<unsigned>& palette,
                   const std::string& data) {
    std::string out =
        bmpHeaders(fourBits ? 4 : 8, size, fourBits ? 2 : 1, static_cast<unsigned>(palette.size()));
    // Overwrites the grey levels from bmpHeaders in place, blue first; the fourth byte of each
    // entry stays 0.
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::size_t at = 14 + 40 + 4 * i;
        out[at] = static_cast<char>(palette[i] & 0xFF);
        out[at + 1] = static_cast<char>(palette[i] >> 8 & 0xFF);
        out[at + 2] = static_cast<char>(palette[i] >> 16 & 0xFF);
    }
    return out + data;
}

std::string rleRowsOfOnePixel(QSize size, int column) {
    std::string data;
    data.reserve(static_cast<std::size_t>(size.height()) * 4 + 4 * (column / 255 + 1));
    for (int y = 0; y < size.height(); ++y) {
        // A jump to the column, one pixel of index 1, the end of the line.
        for (int x = 0; x < column; x += 255) {
            // A jump moves at most 255 columns, so column 600 takes three: 255, 255 and 90. The
            // explicit length keeps the zero byte that would otherwise end the literal.
            data += std::string("\0\2", 2);
            data += static_cast<char>(std::min(255, column - x));
            data += '\0';
        }
        data += std::string("\1\1\0\0", 4);
    }
    return rleBmp(size, false, {0x000000, 0xFFFFFF}, data + std::string("\0\1", 2));
}

std::string rleEndMarkOnly(QSize claimed, unsigned colour) {
    return bmpHeaders(8, claimed, 1, 2, colour) + std::string("\0\1", 2);
}

std::string gifScreenClaim(QSize claimed) {
    std::string out;
    appendGifHeader(out, claimed, 0x000000, 0xFFFFFF);
    appendImageDescriptor(out, claimed);
    out += '\2';           // LZW codes of 3 bits
    out += "\3\x44\x01\0"; // a block of three bytes: a clear code and a few pixels
    // Appending the literal stopped at its zero byte, at 33 bytes. The two zeros added here are
    // the third data byte and the empty block that ends the data.
    out.resize(35, '\0');
    return out;
}

std::string gifWithDataBytes(std::size_t dataBytes) {
    std::string out;
    appendGifHeader(out, QSize(64, 48), 0x336699, 0xFFCC00);
    appendImageDescriptor(out, QSize(64, 48));
    out += '\2';
    // One length byte covers the whole block, so `dataBytes` must be 1 to 255; a 0 would already
    // end the data.
    out += static_cast<char>(dataBytes);
    out += noise(dataBytes);
    out += '\0';
    out += ';';
    return out;
}

std::string gifOnePixelOnAScreen(QSize screen, unsigned pixel, unsigned background) {
    std::string out;
    appendGifHeader(out, screen, background, pixel);
    appendImageDescriptor(out, QSize(1, 1));
    // Codes of 3 bits: clear (4), index 1, end (5), packed lowest bit first.
    out += '\2';
    // 4 + (1 << 3) + (5 << 6) is 0x14C, stored as 4C 01 after the block length of 2.
    out += "\2\x4C\x01";
    out += '\0';
    out += ';';
    return out;
}

} // namespace testsupport
