#pragma once

// The arithmetic of the row reducer's pass along a row: a QImage::Format_RGB32 pixel's blue,
// green, red and fourth byte as four 32-bit lanes side by side. SSE2, which every x86-64
// processor has, weighs two pixels in a few instructions (on a little-endian machine the bytes in
// memory are already in that order); elsewhere the same operations run lane by lane.

#include <QRgb>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host::rowlanes {

inline QRgb pixelAt(const uchar* pixel) {
    QRgb value;
    std::memcpy(&value, pixel, sizeof value);
    return value;
}

// Two weights of up to 1 << 14 each, as weighedPair takes them.
constexpr std::uint32_t weightPair(std::uint32_t first, std::uint32_t second) {
    return first | (second << 16);
}

#if defined(__SSE2__)

using Lanes = __m128i;

// Each channel of the pixel at `a` times the low half of `weights`, plus the same channel of the
// pixel at `b` times the high half.
inline Lanes weighedPair(const uchar* a, const uchar* b, std::uint32_t weights) {
    const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixelAt(a))),
                                            _mm_cvtsi32_si128(static_cast<int>(pixelAt(b))));
    return _mm_madd_epi16(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()),
                          _mm_set1_epi32(static_cast<int>(weights)));
}

inline Lanes sumOf(Lanes a, Lanes b) {
    return _mm_add_epi32(a, b);
}

template <int Bits>
Lanes shiftedRight(Lanes a) {
    return _mm_srli_epi32(a, Bits);
}

inline void store(std::uint32_t* lanes, Lanes a) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), a);
}

#else

struct Lanes {
    std::uint32_t lane[4];
};

inline Lanes weighedPair(const uchar* a, const uchar* b, std::uint32_t weights) {
    const QRgb first = pixelAt(a), second = pixelAt(b);
    Lanes sum;
    for (int k = 0; k < 4; ++k) {
        const int shift = 8 * k;
        sum.lane[k] = ((first >> shift) & 0xFF) * (weights & 0xFFFF) +
                      ((second >> shift) & 0xFF) * (weights >> 16);
    }
    return sum;
}

inline Lanes sumOf(Lanes a, Lanes b) {
    for (int k = 0; k < 4; ++k) {
        a.lane[k] += b.lane[k];
    }
    return a;
}

template <int Bits>
Lanes shiftedRight(Lanes a) {
    for (std::uint32_t& lane : a.lane) {
        lane >>= Bits;
    }
    return a;
}

inline void store(std::uint32_t* lanes, Lanes a) {
    std::memcpy(lanes, a.lane, sizeof a.lane);
}

#endif

} // namespace host::rowlanes
