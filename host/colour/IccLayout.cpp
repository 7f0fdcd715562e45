/*
 * Compares the sizes and offsets that an ICC profile states about itself with the bytes really
 * present. The tests run from the header to the tag table to each tag, and each one keeps the
 * reads of the next within bounds.
 */
#include "host/colour/IccLayout.h"

#include <cstddef>

namespace host {

namespace {

// The header is 128 bytes; the tag count follows it, then 12 bytes per tag.
constexpr std::size_t HeaderBytes = 128;
constexpr std::size_t TagCountBytes = 4;
constexpr std::size_t TagEntryBytes = 12;

std::uint64_t bigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (std::uint64_t{bytes[at]} << 24) | (std::uint64_t{bytes[at + 1]} << 16) |
           (std::uint64_t{bytes[at + 2]} << 8) | std::uint64_t{bytes[at + 3]};
}

} // namespace

bool iccLayoutIsSound(std::span<const std::uint8_t> icc) {
    const std::uint64_t size = icc.size();
    if (size < HeaderBytes + TagCountBytes || bigEndian32(icc, 0) != size) {
        return false;
    }
    const std::uint64_t tagCount = bigEndian32(icc, HeaderBytes);
    // Three tags end the table at 128 + 4 + 36 = 168 bytes.
    const std::uint64_t tableEnd = HeaderBytes + TagCountBytes + tagCount * TagEntryBytes;
    if (tableEnd > size) {
        return false;
    }
    for (std::uint64_t tag = 0; tag < tagCount; ++tag) {
        const std::size_t entry = HeaderBytes + TagCountBytes + tag * TagEntryBytes;
        const std::uint64_t offset = bigEndian32(icc, entry + 4);
        const std::uint64_t length = bigEndian32(icc, entry + 8);
        // Both values are 32-bit numbers held in 64 bits, so the sum cannot wrap around to a small
        // one.
        if (offset + length > size) {
            return false;
        }
    }
    return true;
}

} // namespace host
