#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// Numbers in the byte order BMP files store them: lowest byte first.

inline void appendLittle16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

inline void appendLittle32(std::string& out, std::uint32_t value) {
    appendLittle16(out, value & 0xFFFF);
    appendLittle16(out, value >> 16);
}

// Overwrites the four bytes at `at`.
inline void patchLittle32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.at(at + i) = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

} // namespace testsupport
