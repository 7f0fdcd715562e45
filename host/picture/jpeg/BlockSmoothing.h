#pragma once

#include "host/picture/jpeg/Libjpeg.h"

#include <array>
#include <cstdint>

namespace host {

// libjpeg-turbo 2.1's block smoothing (jdcoefct.c, decompress_smooth_data), for a progressive
// picture whose coefficients are not all known yet: it estimates the first nine AC coefficients
// of a block that are still zero and not known to full precision from the DC values of the 5x5
// blocks around it, and, where no AC coefficient of the component is known at all, the DC value
// itself. Reproduced so that a picture decoded from the compact coefficients is libjpeg's to the
// pixel; only the positions the inverse DCT reads need to be estimated.

// The DC values around a block, [row][column], the block itself at [2][2], as libjpeg gathers
// them (edges repeated the way it repeats them).
using DcNeighbourhood = std::array<std::array<int, 5>, 5>;

// How precisely the first ten coefficients of a component are known, as libjpeg latches its
// coef_bits: the point transform of the last scan, -1 where no scan has sent any of it.
using KnownBits = std::array<int, 10>;

// Whether libjpeg estimates the DC value too: no AC coefficient is known at all.
bool estimatesDc(const KnownBits& known);

// Whether the quantisation table allows smoothing: none of its first ten values is zero.
bool smoothable(const JQUANT_TBL& table);

// Puts libjpeg's estimates into `block` (natural order) at the positions of `wanted`.
void smoothBlock(JCOEF* block, const DcNeighbourhood& dc, const KnownBits& known,
                 const JQUANT_TBL& table, std::uint64_t wanted);

} // namespace host
