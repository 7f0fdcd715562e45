#include "host/picture/jpeg/Exif.h"

#include <QtEndian>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace host {

namespace {

constexpr std::uint16_t OrientationTag = 0x0112;
constexpr std::uint16_t ExifDirectoryTag = 0x8769;
constexpr std::uint16_t ColourSpaceTag = 0xA001;
constexpr std::uint16_t InteroperabilityDirectoryTag = 0xA005;
constexpr std::uint16_t InteroperabilityIndexTag = 0x0001;
constexpr std::uint16_t Uncalibrated = 0xFFFF;
constexpr std::uint16_t AsciiType = 2;
constexpr std::uint16_t ShortType = 3;
constexpr std::uint16_t LongType = 4;
constexpr std::size_t EntrySize = 12;

// One entry of a TIFF directory.
struct TiffField {
    std::uint16_t type;
    std::uint32_t count;
    // Where its value lies when it fits in four bytes, else where its offset lies.
    std::uint64_t valueAt;
};

// The TIFF structure of an EXIF block, read in its own byte order; nothing past its end is read.
// By hand: Qt reads EXIF only in its own JPEG reader, which this path does not use, and a few
// tags do not call for one more library.
class TiffBlock {
  public:
    // The block, or nothing when it has no TIFF header.
    static std::optional<TiffBlock> open(const unsigned char* data, std::size_t size) {
        if (size < 8) {
            return std::nullopt;
        }
        bool bigEndian;
        if (data[0] == 'M' && data[1] == 'M') {
            bigEndian = true;
        } else if (data[0] == 'I' && data[1] == 'I') {
            bigEndian = false;
        } else {
            return std::nullopt;
        }
        const TiffBlock block(data, size, bigEndian);
        const auto magic = block.u16(2);
        if (!magic || *magic != 42) {
            return std::nullopt;
        }
        return block;
    }

    // The offset of the first directory, which holds the tags of the main picture (the header
    // that open has checked holds it).
    std::uint32_t firstDirectory() const { return u32(4).value_or(0); }

    // The first field tagged `tag` in the directory at `directory`; nothing when the directory
    // has none or breaks off before it.
    std::optional<TiffField> find(std::uint64_t directory, std::uint16_t tag) const {
        const auto entries = u16(directory);
        if (!entries) {
            return std::nullopt;
        }
        for (std::uint64_t i = 0; i < *entries; ++i) {
            const std::uint64_t entry = directory + 2 + i * EntrySize;
            const auto entryTag = u16(entry);
            if (!entryTag) {
                return std::nullopt;
            }
            if (*entryTag != tag) {
                continue;
            }
            const auto type = u16(entry + 2);
            const auto count = u32(entry + 4);
            if (!type || !count) {
                return std::nullopt;
            }
            return TiffField{*type, *count, entry + 8};
        }
        return std::nullopt;
    }

    // The directory that a pointer field tagged `tag` in `directory` leads to.
    std::optional<std::uint32_t> subDirectory(std::uint64_t directory, std::uint16_t tag) const {
        const auto field = find(directory, tag);
        if (!field || field->type != LongType || field->count != 1) {
            return std::nullopt;
        }
        return u32(field->valueAt);
    }

    // The four bytes at `at`.
    std::optional<std::array<unsigned char, 4>> bytes4(std::uint64_t at) const {
        if (at + 4 > size_) {
            return std::nullopt;
        }
        std::array<unsigned char, 4> out{};
        std::memcpy(out.data(), data_ + at, out.size());
        return out;
    }

    std::optional<std::uint16_t> u16(std::uint64_t at) const {
        if (at + 2 > size_) {
            return std::nullopt;
        }
        return bigEndian_ ? qFromBigEndian<quint16>(data_ + at)
                          : qFromLittleEndian<quint16>(data_ + at);
    }

    std::optional<std::uint32_t> u32(std::uint64_t at) const {
        if (at + 4 > size_) {
            return std::nullopt;
        }
        return bigEndian_ ? qFromBigEndian<quint32>(data_ + at)
                          : qFromLittleEndian<quint32>(data_ + at);
    }

  private:
    TiffBlock(const unsigned char* data, std::size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    const unsigned char* data_;
    std::size_t size_;
    bool bigEndian_;
};

} // namespace

bool exifSaysAdobeRgb(const unsigned char* tiff, std::size_t size) {
    const auto block = TiffBlock::open(tiff, size);
    if (!block) {
        return false;
    }
    const auto exif = block->subDirectory(block->firstDirectory(), ExifDirectoryTag);
    if (!exif) {
        return false;
    }
    const auto space = block->find(*exif, ColourSpaceTag);
    if (!space || space->type != ShortType || block->u16(space->valueAt) != Uncalibrated) {
        return false;
    }
    const auto interoperability = block->subDirectory(*exif, InteroperabilityDirectoryTag);
    if (!interoperability) {
        return false;
    }
    const auto index = block->find(*interoperability, InteroperabilityIndexTag);
    if (!index || index->type != AsciiType || index->count != 4) {
        return false;
    }
    constexpr std::array<unsigned char, 4> R03 = {'R', '0', '3', 0};
    return block->bytes4(index->valueAt) == R03;
}

int exifOrientation(const unsigned char* tiff, std::size_t size) {
    const auto block = TiffBlock::open(tiff, size);
    if (!block) {
        return 1;
    }
    const auto field = block->find(block->firstDirectory(), OrientationTag);
    if (!field || field->type != ShortType || field->count < 1) {
        return 1;
    }
    const auto value = block->u16(field->valueAt);
    return value && *value >= 1 && *value <= 8 ? *value : 1;
}

} // namespace host
