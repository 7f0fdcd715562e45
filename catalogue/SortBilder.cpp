#include "catalogue/SortBilder.h"

#include "catalogue/DateToLong.h"

#include <utility>
#include <vector>

namespace catalogue {

void SortBilder(Catalogue& catalogue) {
    const int count = catalogue.BildCount;
    // Each slot's key is computed once and travels with its slot; comparing keys that were
    // computed afresh would give the same exchanges, only slower.
    std::vector<double> keys(static_cast<std::size_t>(count) + 1);
    for (int i = 1; i <= count; ++i) {
        keys[static_cast<std::size_t>(i)] = DateToLong(catalogue.BildTime(i));
    }
    bool Swapped = true;
    while (Swapped) {
        Swapped = false;
        for (int i = 1; i + 1 <= count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (keys[at] > keys[at + 1]) {
                std::swap(keys[at], keys[at + 1]);
                std::swap(catalogue.BildTime(i), catalogue.BildTime(i + 1));
                std::swap(catalogue.BildPath(i), catalogue.BildPath(i + 1));
                Swapped = true;
            }
        }
    }
}

} // namespace catalogue
