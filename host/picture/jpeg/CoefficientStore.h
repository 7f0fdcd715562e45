#pragma once

#include "host/picture/jpeg/Libjpeg.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace host {

// The coefficients of a picture of several scans decoded at a reduced scale, held in as little
// memory as the scaled inverse DCT allows. Of each block it keeps the DC value, dense, and the
// record of its nonzero AC coefficients (BlockRecord): the exact value of each one the inverse
// DCT reads, and of every other one only that it is nonzero. Blocks are in libjpeg's grid for
// each component, padded to whole MCUs, row by row; a row takes memory only once a scan has
// written it, and a row of records none while its blocks have no AC coefficients.
class CoefficientStore {
  public:
    struct Component {
        // Blocks across and down, padded to whole MCUs.
        JDIMENSION width = 0;
        JDIMENSION height = 0;
        // The positions whose values are kept: those the component's inverse DCT reads.
        std::uint64_t kept = 0;
    };

    explicit CoefficientStore(std::vector<Component> components);

    const Component& component(int ci) const { return components_[static_cast<std::size_t>(ci)]; }

    // The DC values of block row `row` of component `ci`, made (zero) when first asked for.
    JCOEF* dcRow(int ci, JDIMENSION row);
    // Them, or, where no scan has written the row, a row of zeros.
    const JCOEF* dcRowOrZeros(int ci, JDIMENSION row) const;

    // The records of block row `row`, in order; empty where no scan has written any.
    std::span<const std::uint8_t> records(int ci, JDIMENSION row) const;
    // Its records become `records`; none where `records` is empty.
    void replaceRecords(int ci, JDIMENSION row, std::span<const std::uint8_t> records);

    // The memory the coefficients take.
    std::int64_t bytesHeld() const { return bytesHeld_; }

  private:
    struct Row {
        std::unique_ptr<JCOEF[]> dc;
        std::vector<std::uint8_t> records;
    };

    std::vector<Component> components_;
    std::vector<std::vector<Row>> rows_;
    std::unique_ptr<JCOEF[]> zeros_;
    std::int64_t bytesHeld_ = 0;
};

} // namespace host
