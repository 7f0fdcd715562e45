#pragma once

#include <lcms2.h>

#include <array>
#include <cstdint>
#include <vector>

// ICC profiles made for the tests with Little CMS's builders, and what Little CMS itself makes of
// a colour in them.
namespace colourtest {

using Icc = std::vector<std::uint8_t>;

// The saved bytes of `profile`, which is closed.
Icc saved(cmsHPROFILE profile);

// Matrix-and-curve RGB profiles.
Icc rgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, double gamma,
               double version = 4.3);
// sRGB's white and curve with its red and green primaries swapped: red shows green.
Icc swappedRedGreenProfile();
// Adobe RGB (1998) as a version 2 profile.
Icc adobeRgbProfile();
// ProPhoto-like: D50 white, primaries far outside sRGB, gamma 1.8.
Icc proPhotoLikeProfile();
// sRGB's primaries with a linear curve.
Icc linearProfile();

// How a lookup-table profile stores its table.
enum class LutType { Mft1, Mft2, MAB };
// An RGB profile whose A2B0 is a colour lookup table that turns the colours round, red to green,
// green to blue, blue to red (of sRGB), stored as `type` (Mft1, Mft2 in version 2, MAB in 4).
Icc rotatingLutProfile(LutType type);

// An RGB profile whose A2B0 is a 16-bit table of `gridPoints` a side, about 6 * gridPoints^3
// bytes: 88 is the largest within ColourProfile::MaxIccBytes.
Icc tableProfile(int gridPoints);

// Gray with a gamma curve, D50 white.
Icc grayProfile(double gamma);

// CMYK through a lookup table (naive ink model), in version 4.
Icc cmykLutProfile();
// The same with each ink taking away the light of the next channel, unlike any naive model.
Icc cmykRotatedLutProfile();

// `base` with a floating-point D2B0 table of `stages` stages that would show red as grey.
Icc withFloatTable(const Icc& base, int stages);

// Little CMS's own conversion of `pixel` (bytes in the source's channel order: R,G,B / gray /
// inverted C,M,Y,K) from `source` to `target`, unoptimised, in 16 bits, scaled to 0..255.
std::array<double, 3> referenceColour(const Icc& source, cmsUInt32Number inputFormat,
                                      const std::array<std::uint8_t, 4>& pixel, const Icc& target);

} // namespace colourtest
