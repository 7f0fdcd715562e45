#pragma once

#include "host/colour/ColourProfile.h"

#include <lcms2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

// The pieces of Little CMS that the colour classes share.
namespace host::lcms {

// The context that every profile and transform is made in. Its allocations are capped (see the
// .cpp), so a profile that claims a huge table fails instead of taking the memory.
cmsContext context();

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// `icc` opened in context(), without its floating-point lookup tables; null when Little CMS
// refuses it.
Profile openProfile(std::span<const std::uint8_t> icc);

// The model of `profile` when it is an RGB, Gray or CMYK device profile, else nothing.
std::optional<ColourProfile::Model> deviceModel(cmsHPROFILE profile);

// Whether Little CMS can convert colours from `source`, whose pixels hold `model`: linked,
// unoptimised, to the connection space, which checks all that the source side of any transform
// needs in a tenth of the time that linking to an RGB profile takes.
bool convertsFrom(cmsHPROFILE source, ColourProfile::Model model);

// A transform from `source`, whose pixels hold `sourceModel`, to the RGB profile `target`, both
// on 4-byte pixels (see ColourTransform.h), in the source's own rendering intent where it can
// serve it and relative colorimetric otherwise. Null when Little CMS cannot link them.
Transform link(cmsHPROFILE source, ColourProfile::Model sourceModel, cmsHPROFILE target);

} // namespace host::lcms
