// The built-in profiles: made with Little CMS's builders, given their profile ID, and then read
// back like any other profile.
#include "host/colour/ColourProfile.h"

#include "host/colour/Lcms.h"

#include <stdexcept>
#include <vector>

namespace host {

namespace {

ColourProfile fromBuilt(lcms::Profile built) {
    cmsUInt32Number size = 0;
    // The ID is computed before saving so that the saved header carries it. Saving to a null
    // buffer only reports the size; the second call then fills a buffer of that size.
    if (!built || !cmsMD5computeID(built.get()) ||
        !cmsSaveProfileToMem(built.get(), nullptr, &size)) {
        throw std::runtime_error("a built-in colour profile could not be made");
    }
    std::vector<std::uint8_t> icc(size);
    if (!cmsSaveProfileToMem(built.get(), icc.data(), &size)) {
        throw std::runtime_error("a built-in colour profile could not be saved");
    }
    std::optional<ColourProfile> profile = ColourProfile::fromIcc(icc);
    if (!profile) {
        throw std::runtime_error("a built-in colour profile could not be read back");
    }
    return *profile;
}

lcms::Profile buildAdobeRgb1998() {
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {
        {0.64, 0.33, 1.0},
        {0.21, 0.71, 1.0},
        {0.15, 0.06, 1.0},
    };
    // 563/256 is 2.19921875. A null return here reaches fromBuilt(), which throws.
    cmsToneCurve* gamma = cmsBuildGamma(lcms::context(), 563.0 / 256.0);
    if (gamma == nullptr) {
        return nullptr;
    }
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    lcms::Profile profile(cmsCreateRGBProfileTHR(lcms::context(), &d65, &primaries, curves));
    // The one curve serves all three channels, so it is freed once; the profile keeps its own
    // copies.
    cmsFreeToneCurve(gamma);
    return profile;
}

} // namespace

const ColourProfile& ColourProfile::srgb() {
    // Built on the first call, by one thread while others wait, and kept until the program ends.
    // If fromBuilt() throws, the next call tries again.
    static const ColourProfile profile =
        fromBuilt(lcms::Profile(cmsCreate_sRGBProfileTHR(lcms::context())));
    return profile;
}

const ColourProfile& ColourProfile::adobeRgb1998() {
    static const ColourProfile profile = fromBuilt(buildAdobeRgb1998());
    return profile;
}

} // namespace host
