#include "catalogue/SortBilder.h"

#include "catalogue/DateToLong.h"

#include <string>
#include <utility>
#include <vector>

namespace catalogue {

namespace {

// A slot's time key beside the slot it came from.
struct KeyedSlot {
    double key;
    int slot;
};

} // namespace

void SortBilder(Catalogue& catalogue) {
    const int count = catalogue.BildCount;
    // Each slot's key is computed once and travels with its slot through the exchanges; the
    // texts are moved to their places once at the end. Computing the keys afresh at every
    // comparison, or moving the texts at every exchange, gives the same order, only slower.
    std::vector<KeyedSlot> order;
    order.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        order.push_back({DateToLong(catalogue.BildTime(i)), i});
    }
    bool Swapped = true;
    while (Swapped) {
        Swapped = false;
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            if (order[i].key > order[i + 1].key) {
                std::swap(order[i], order[i + 1]);
                Swapped = true;
            }
        }
    }
    std::vector<std::pair<std::string, std::string>> scanned;
    scanned.reserve(order.size());
    for (int i = 1; i <= count; ++i) {
        scanned.emplace_back(std::move(catalogue.BildPath(i)), std::move(catalogue.BildTime(i)));
    }
    for (int i = 1; i <= count; ++i) {
        auto& [path, time] =
            scanned[static_cast<std::size_t>(order[static_cast<std::size_t>(i - 1)].slot - 1)];
        catalogue.BildPath(i) = std::move(path);
        catalogue.BildTime(i) = std::move(time);
    }
}

} // namespace catalogue
