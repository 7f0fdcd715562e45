/*
 * Keeps each block row's DC values and AC records in rows allocated on first write, and adjusts
 * one byte count at each allocation so that the total needs no walk over the rows.
 */
#include "host/picture/jpeg/CoefficientStore.h"

#include <algorithm>

namespace host {

CoefficientStore::CoefficientStore(std::vector<Component> components)
    : components_(std::move(components)) {
    JDIMENSION widest = 0;
    for (const Component& component : components_) {
        rows_.emplace_back(component.height);
        widest = std::max(widest, component.width);
    }
    // Shared by all components, hence the widest one's width: widths 40 and 20 give 40 zeros.
    zeros_ = std::make_unique<JCOEF[]>(widest);
}

JCOEF* CoefficientStore::dcRow(int ci, JDIMENSION row) {
    Row& at = rows_[static_cast<std::size_t>(ci)][row];
    if (!at.dc) {
        const JDIMENSION width = components_[static_cast<std::size_t>(ci)].width;
        at.dc = std::make_unique<JCOEF[]>(width);
        bytesHeld_ += static_cast<std::int64_t>(width * sizeof(JCOEF));
    }
    return at.dc.get();
}

const JCOEF* CoefficientStore::dcRowOrZeros(int ci, JDIMENSION row) const {
    const Row& at = rows_[static_cast<std::size_t>(ci)][row];
    return at.dc ? at.dc.get() : zeros_.get();
}

std::span<const std::uint8_t> CoefficientStore::records(int ci, JDIMENSION row) const {
    return rows_[static_cast<std::size_t>(ci)][row].records;
}

// Invalidates spans that `records` gave for this row; the new bytes must not lie in the row's own
// vector, since `assign` forbids that.
void CoefficientStore::replaceRecords(int ci, JDIMENSION row,
                                      std::span<const std::uint8_t> records) {
    std::vector<std::uint8_t>& held = rows_[static_cast<std::size_t>(ci)][row].records;
    const std::size_t before = held.capacity();
    if (records.empty()) {
        // Swapping with a fresh vector releases the buffer; `clear` would keep its capacity.
        std::vector<std::uint8_t>().swap(held);
    } else {
        held.assign(records.begin(), records.end());
    }
    bytesHeld_ += static_cast<std::int64_t>(held.capacity()) - static_cast<std::int64_t>(before);
}

} // namespace host
