#pragma once

#include "catalogue/Catalogue.h"

#include <exception>

namespace viewer {

// Writes why picture `index` of `bilder` gets the placard, as one line of the category
// lumenkranz.picture, which is off by default: the loader's reason where the loader refused the
// file, else the failure's type and text, so that a fault of the program's own does not pass for
// a bad file. Never throws: a line that cannot be written is left out.
void logPlacardReason(const catalogue::Catalogue& bilder, int index,
                      const std::exception_ptr& failure) noexcept;

} // namespace viewer
