#pragma once

#include "host/colour/ColourProfile.h"

#include <QImage>

namespace host {

// `image`, decoded in the colours of `source` (an RGB profile), in those of `display`. An opaque
// picture comes back as RGB32 converted in place; one with transparency is left in its own
// colours, since the conversion makes every pixel opaque. Nothing at all is done where the two
// profiles are the same, an sRGB picture on an sRGB display above all.
QImage inDisplayColours(QImage image, const ColourProfile& source, const ColourProfile& display);

} // namespace host
