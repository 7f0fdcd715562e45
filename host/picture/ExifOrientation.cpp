/*
 * Finds a picture's orientation by walking the first directory of a TIFF block until the
 * orientation tag turns up. Numbers are read through TiffReader, which applies the block's byte
 * order and returns nothing for a read past the end. exifOrientation turns such a gap into 1, so a
 * damaged block never raises an error.
 */
#include "host/picture/ExifOrientation.h"

#include <cstdint>
#include <optional>

namespace host {

namespace {

constexpr std::uint16_t OrientationTag = 0x0112;
constexpr std::uint16_t ShortType = 3;
constexpr std::size_t EntrySize = 12;

// Reads numbers from the TIFF block in its own byte order, refusing anything past its end.
class TiffReader {
  public:
    TiffReader(const unsigned char* data, std::size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    std::optional<std::uint16_t> u16(std::uint64_t at) const {
        // The sum cannot wrap for offsets taken from the file: a 32-bit directory offset plus
        // 65535 entries of 12 bytes stays far below the 64-bit limit.
        if (at + 2 > size_) {
            return std::nullopt;
        }
        const unsigned a = data_[at], b = data_[at + 1];
        return static_cast<std::uint16_t>(bigEndian_ ? (a << 8 | b) : (b << 8 | a));
    }

    std::optional<std::uint32_t> u32(std::uint64_t at) const {
        const auto first = u16(at), second = u16(at + 2);
        if (!first || !second) {
            return std::nullopt;
        }
        return bigEndian_ ? (std::uint32_t{*first} << 16 | *second)
                          : (std::uint32_t{*second} << 16 | *first);
    }

  private:
    const unsigned char* data_;
    std::size_t size_;
    bool bigEndian_;
};

} // namespace

int exifOrientation(const unsigned char* tiff, std::size_t size) {
    if (size < 8) {
        return 1;
    }
    bool bigEndian;
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        bigEndian = true;
    } else if (tiff[0] == 'I' && tiff[1] == 'I') {
        bigEndian = false;
    } else {
        return 1;
    }
    const TiffReader tiffData(tiff, size, bigEndian);
    const auto magic = tiffData.u16(2);
    const auto firstDirectory = tiffData.u32(4);
    if (!magic || *magic != 42 || !firstDirectory) {
        return 1;
    }
    const std::uint64_t directory = *firstDirectory;
    const auto entries = tiffData.u16(directory);
    if (!entries) {
        return 1;
    }
    for (std::uint64_t i = 0; i < *entries; ++i) {
        // The entries follow the two-byte count: with the directory at 8, the first is at 10 and
        // the second at 22.
        const std::uint64_t entry = directory + 2 + i * EntrySize;
        const auto tag = tiffData.u16(entry);
        if (!tag) {
            return 1;
        }
        if (*tag != OrientationTag) {
            continue;
        }
        const auto type = tiffData.u16(entry + 2);
        const auto count = tiffData.u32(entry + 4);
        // A short fills the first two bytes of the four-byte value field in either byte order.
        // Read as 32 bits, a big-endian 6 would come out as 0x00060000.
        const auto value = tiffData.u16(entry + 8);
        if (!type || *type != ShortType || !count || *count < 1 || !value || *value < 1 ||
            *value > 8) {
            return 1;
        }
        return *value;
    }
    return 1;
}

} // namespace host
