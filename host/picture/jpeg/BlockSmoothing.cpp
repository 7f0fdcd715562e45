#include "host/picture/jpeg/BlockSmoothing.h"

#include <algorithm>
#include <iterator>

namespace host {

namespace {

using Weights = std::array<int, 25>;

// One estimated coefficient: its natural-order position (also that of its quantiser), the entry of
// KnownBits that says how well it is known, and the weights of the 25 DC values around it when the
// DC value is estimated too and when it is not (libjpeg leaves the last four alone then).
struct Estimate {
    int position;
    int known;
    Weights withDc;
    Weights withoutDc;
    bool onlyWithDc;
};

// Transcribed from libjpeg-turbo 2.1.5, jdcoefct.c; the rows of each table are the block rows
// from two above to two below, the columns from two left to two right.
constexpr Estimate Estimates[] = {
    {1,
     1,
     {-1, -1, 0, 1, 1, -3, 13, 0, -13, 3, -3, 38, 0, -38, 3, -3, 13, 0, -13, 3, -1, -1, 0, 1, 1},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -7, 50, 0, -50, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     false},
    {8,
     2,
     {-1, -3, -3, -3, -1, -1, 13, 38, 13, -1, 0, 0, 0, 0, 0, 1, -13, -38, -13, 1, 1, 3, 3, 3, 1},
     {0, 0, -7, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, -50, 0, 0, 0, 0, 7, 0, 0},
     false},
    {16,
     3,
     {0, 0, 1, 0, 0, 0, 2, 7, 2, 0, 0, -5, -14, -5, 0, 0, 2, 7, 2, 0, 0, 0, 1, 0, 0},
     {0, 0, -1, 0, 0, 0, 0, 13, 0, 0, 0, 0, -24, 0, 0, 0, 0, 13, 0, 0, 0, 0, -1, 0, 0},
     false},
    {9,
     4,
     {-1, 0, 0, 0, 1, 0, 9, 0, -9, 0, 0, 0, 0, 0, 0, 0, -9, 0, 9, 0, 1, 0, 0, 0, -1},
     {0, -1, 0, 1, 0, -1, 10, 0, -10, 1, 0, 0, 0, 0, 0, 1, -10, 0, 10, -1, 0, 1, 0, -1, 0},
     false},
    {2,
     5,
     {0, 0, 0, 0, 0, 0, 2, -5, 2, 0, 1, 7, -14, 7, 1, 0, 2, -5, 2, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 13, -24, 13, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     false},
    {3,
     6,
     {0, 0, 0, 0, 0, 0, 1, 0, -1, 0, 0, 2, 0, -2, 0, 0, 1, 0, -1, 0, 0, 0, 0, 0, 0},
     {},
     true},
    {10,
     7,
     {0, 0, 0, 0, 0, 0, 1, -3, 1, 0, 0, 0, 0, 0, 0, 0, -1, 3, -1, 0, 0, 0, 0, 0, 0},
     {},
     true},
    {17,
     8,
     {0, 0, 0, 0, 0, 0, 1, 0, -1, 0, 0, -3, 0, 3, 0, 0, 1, 0, -1, 0, 0, 0, 0, 0, 0},
     {},
     true},
    {24,
     9,
     {0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, -1, -2, -1, 0, 0, 0, 0, 0, 0},
     {},
     true},
};

constexpr Weights DcWeights = {-2, -6, -8, -6, -2, -6, 6,  42, 6,  -6, -8, 42, 152,
                               42, -8, -6, 6,  42, 6,  -6, -2, -6, -8, -6, -2};

long weighted(const Weights& weights, const DcNeighbourhood& dc) {
    long sum = 0;
    for (std::size_t row = 0; row < 5; ++row) {
        for (std::size_t column = 0; column < 5; ++column) {
            sum += static_cast<long>(weights[5 * row + column]) * dc[row][column];
        }
    }
    return sum;
}

// libjpeg's rounding of num / (quantiser * 256), its magnitude below 2^bits where bits > 0.
int predicted(long num, long quantiser, int bits) {
    const bool negative = num < 0;
    int prediction =
        static_cast<int>(((quantiser << 7) + (negative ? -num : num)) / (quantiser << 8));
    if (bits > 0 && prediction >= (1 << bits)) {
        prediction = (1 << bits) - 1;
    }
    return negative ? -prediction : prediction;
}

} // namespace

bool estimatesDc(const KnownBits& known) {
    return std::all_of(known.begin() + 1, known.end(), [](int bits) { return bits == -1; });
}

bool smoothable(const JQUANT_TBL& table) {
    return table.quantval[0] != 0 &&
           std::all_of(std::begin(Estimates), std::end(Estimates),
                       [&table](const Estimate& e) { return table.quantval[e.position] != 0; });
}

void smoothBlock(JCOEF* block, const DcNeighbourhood& dc, const KnownBits& known,
                 const JQUANT_TBL& table, std::uint64_t wanted) {
    const bool withDc = estimatesDc(known);
    const long dcQuantiser = table.quantval[0];
    for (const Estimate& estimate : Estimates) {
        const int bits = known[static_cast<std::size_t>(estimate.known)];
        if ((wanted >> estimate.position & 1) == 0 || (estimate.onlyWithDc && !withDc) ||
            bits == 0 || block[estimate.position] != 0) {
            continue;
        }
        const long num = dcQuantiser * weighted(withDc ? estimate.withDc : estimate.withoutDc, dc);
        block[estimate.position] =
            static_cast<JCOEF>(predicted(num, table.quantval[estimate.position], bits));
    }
    if (withDc && (wanted & 1) != 0) {
        block[0] =
            static_cast<JCOEF>(predicted(dcQuantiser * weighted(DcWeights, dc), dcQuantiser, 0));
    }
}

} // namespace host
