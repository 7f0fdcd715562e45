#pragma once

#include "host/picture/jpeg/Libjpeg.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

// The record of a block's AC coefficients as CoefficientStore keeps them: a byte for each
// nonzero one in natural order, its position (1 to 63) in the low six bits and in the high two
// how its value follows: 0 none (it is only known to be nonzero), 1 one signed byte, 2 two bytes
// (low first); a zero byte ends it. The exact value is kept of each coefficient the scaled
// inverse DCT reads; of every other one only that it is nonzero, which is all a refinement scan
// needs to stay in step: it tests zero or not, and adds its correction bits to values whose low
// bits are clear.
class BlockRecord {
  public:
    // What a coefficient that is only known to be nonzero is given to a decoder as: nonzero,
    // positive, and with every bit a refinement may set still clear.
    static constexpr JCOEF NonzeroOnly = 0x4000;
    // The longest record.
    static constexpr std::size_t MostBytes = 1 + 63 * 3;

    // Puts the coefficients of the record at `record` into `block` (natural order, its AC
    // coefficients clear), the ones known only to be nonzero as NonzeroOnly; returns the next
    // record.
    static const std::uint8_t* expand(const std::uint8_t* record, JCOEF* block);
    // Puts only the values kept into `block`; returns the next record.
    static const std::uint8_t* expandKept(const std::uint8_t* record, JCOEF* block);
    static const std::uint8_t* skip(const std::uint8_t* record);
    // Writes the record of the AC coefficients of `block` at `out` (room for MostBytes), with
    // the values of the positions in `kept`; clears them in `block`; returns the record's end.
    static std::uint8_t* compress(JCOEF* block, std::uint64_t kept, std::uint8_t* out);
    // Writes at `out` the record at `record` with the coefficients of `block` (which holds only
    // those a first scan has just sent) put in, each in place of any the record holds at its
    // position; clears them in `block`. Advances `record` past the record; returns the end of
    // the one written.
    static std::uint8_t* merge(const std::uint8_t*& record, JCOEF* block, std::uint64_t kept,
                               std::uint8_t* out);

  private:
    enum Kind { OnlyNonzero = 0, OneByte = 1, TwoBytes = 2 };

    static constexpr std::uint8_t entry(int position, Kind kind) {
        return static_cast<std::uint8_t>(position | kind << 6);
    }
    static std::uint64_t nonzeroPositions(const JCOEF* block);
    static std::uint8_t* put(JCOEF* block, int position, std::uint64_t kept, std::uint8_t* out);
    static JCOEF signedByte(std::uint8_t byte) {
        return static_cast<JCOEF>(byte < 128 ? byte : byte - 256);
    }
};

// The positions of the nonzero coefficients of `block`, a bit each.
inline std::uint64_t BlockRecord::nonzeroPositions(const JCOEF* block) {
#if defined(__SSE2__)
    static_assert(sizeof(JCOEF) == 2);
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t mask = 0;
    for (std::ptrdiff_t part = 0; part < 4; ++part) {
        const auto* at = reinterpret_cast<const __m128i*>(block + 16 * part);
        const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_loadu_si128(at), zero),
                                              _mm_cmpeq_epi16(_mm_loadu_si128(at + 1), zero));
        const auto nonzero = static_cast<unsigned>(~_mm_movemask_epi8(zeros)) & 0xFFFFu;
        mask |= std::uint64_t{nonzero} << (16 * part);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int k = 0; k < DCTSIZE2; ++k) {
        mask |= std::uint64_t{block[k] != 0} << k;
    }
    return mask;
#endif
}

inline const std::uint8_t* BlockRecord::expand(const std::uint8_t* record, JCOEF* block) {
    for (std::uint8_t head = *record++; head != 0; head = *record++) {
        JCOEF& coefficient = block[head & 63];
        switch (head >> 6) {
        case OnlyNonzero:
            coefficient = NonzeroOnly;
            break;
        case OneByte:
            coefficient = signedByte(*record++);
            break;
        default:
            coefficient = static_cast<JCOEF>(record[0] | record[1] << 8);
            record += 2;
            break;
        }
    }
    return record;
}

inline const std::uint8_t* BlockRecord::expandKept(const std::uint8_t* record, JCOEF* block) {
    for (std::uint8_t head = *record++; head != 0; head = *record++) {
        switch (head >> 6) {
        case OnlyNonzero:
            break;
        case OneByte:
            block[head & 63] = signedByte(*record++);
            break;
        default:
            block[head & 63] = static_cast<JCOEF>(record[0] | record[1] << 8);
            record += 2;
            break;
        }
    }
    return record;
}

inline const std::uint8_t* BlockRecord::skip(const std::uint8_t* record) {
    for (std::uint8_t head = *record++; head != 0; head = *record++) {
        record += head >> 6;
    }
    return record;
}

// Writes the entry of `block`'s coefficient at `position` and clears it.
inline std::uint8_t* BlockRecord::put(JCOEF* block, int position, std::uint64_t kept,
                                      std::uint8_t* out) {
    const JCOEF value = block[position];
    block[position] = 0;
    if ((kept >> position & 1) == 0) {
        *out++ = entry(position, OnlyNonzero);
    } else if (value >= -128 && value <= 127) {
        *out++ = entry(position, OneByte);
        *out++ = static_cast<std::uint8_t>(value);
    } else {
        *out++ = entry(position, TwoBytes);
        *out++ = static_cast<std::uint8_t>(value & 0xFF);
        *out++ = static_cast<std::uint8_t>(static_cast<unsigned>(value) >> 8 & 0xFF);
    }
    return out;
}

inline std::uint8_t* BlockRecord::compress(JCOEF* block, std::uint64_t kept, std::uint8_t* out) {
    std::uint64_t nonzero = nonzeroPositions(block) & ~std::uint64_t{1};
    while (nonzero != 0) {
        const int position = std::countr_zero(nonzero);
        nonzero &= nonzero - 1;
        out = put(block, position, kept, out);
    }
    *out++ = 0;
    return out;
}

inline std::uint8_t* BlockRecord::merge(const std::uint8_t*& record, JCOEF* block,
                                        std::uint64_t kept, std::uint8_t* out) {
    std::uint64_t sent = nonzeroPositions(block) & ~std::uint64_t{1};
    const std::uint8_t* at = record;
    for (std::uint8_t head = *at; head != 0; head = *at) {
        const int position = head & 63;
        while (sent != 0 && std::countr_zero(sent) < position) {
            out = put(block, std::countr_zero(sent), kept, out);
            sent &= sent - 1;
        }
        const std::size_t length = 1 + static_cast<std::size_t>(head >> 6);
        if ((sent >> position & 1) == 0) {
            for (std::size_t k = 0; k < length; ++k) {
                *out++ = at[k];
            }
        }
        at += length;
    }
    record = at + 1;
    while (sent != 0) {
        out = put(block, std::countr_zero(sent), kept, out);
        sent &= sent - 1;
    }
    *out++ = 0;
    return out;
}

} // namespace host
