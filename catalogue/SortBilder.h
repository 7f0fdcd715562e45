#pragma once

#include "catalogue/Catalogue.h"

namespace catalogue {

// Orders slots 1..BildCount from the oldest to the newest time key by an exchange sort that only
// swaps strictly greater neighbours, so entries with equal keys keep their scan order.
void SortBilder(Catalogue& catalogue);

} // namespace catalogue
