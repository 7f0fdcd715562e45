#pragma once

#include <cstdint>

namespace host {

// The coefficients of a block that libjpeg-turbo's inverse DCT of `scaledSize` (1 to 8 output
// pixels a side) reads, as a mask of their natural-order positions (bit 8 * row + column). The
// reduced ones of 7 and more (3x3, 5x5, 6x6, 7x7) read the top left `scaledSize` rows and columns;
// the older 4x4 and 2x2 ones read rows and columns 0 to 7 but for 4, and 0, 1, 3, 5 and 7
// (jidctred.c, and its SIMD twins, which give the same pixels); 1x1 the DC alone; 8x8 all.
constexpr std::uint64_t coefficientsTheIdctReads(int scaledSize) {
    unsigned lines = 0;
    switch (scaledSize) {
    case 1:
        lines = 0x01;
        break;
    case 2:
        lines = 0xAB; // 0, 1, 3, 5, 7
        break;
    case 4:
        lines = 0xEF; // all but 4
        break;
    default:
        lines = scaledSize >= 8 ? 0xFFu : (1u << scaledSize) - 1;
        break;
    }
    std::uint64_t mask = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            if ((lines >> row & 1) != 0 && (lines >> column & 1) != 0) {
                mask |= std::uint64_t{1} << (8 * row + column);
            }
        }
    }
    return mask;
}

} // namespace host
