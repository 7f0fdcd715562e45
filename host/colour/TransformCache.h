#pragma once

#include "host/colour/ColourProfile.h"
#include "host/colour/ColourTransform.h"

#include <memory>

namespace host {

// The transform that shows pixels of `source` in the colours of `target`, or null when there is
// nothing to do: the two profiles are equal, `target` is not an RGB profile, or Little CMS cannot
// link them (then the pixels are best left as they are). The last few transforms are kept for
// reuse, since building one takes milliseconds; they hold no picture data. Safe to call from any
// thread.
std::shared_ptr<const ColourTransform> transformBetween(const ColourProfile& source,
                                                        const ColourProfile& target);

} // namespace host
