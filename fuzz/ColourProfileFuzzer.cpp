// Feeds arbitrary bytes to the ICC profile reader. It may refuse them; a profile it takes must
// give transforms that convert a band of pixels, leaving the bytes beyond each row alone and the
// fourth byte of each pixel 0xFF.
#include "host/colour/ColourProfile.h"
#include "host/colour/ColourTransform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Width = 16;
constexpr int Rows = 3;
constexpr int Padding = 8;
constexpr std::uint8_t Marker = 0xA5;

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

void convertBand(const host::ColourTransform& transform) {
    constexpr int Stride = Width * 4 + Padding;
    std::vector<std::uint8_t> band(Stride * Rows, Marker);
    for (int i = 0; i < Width * Rows; ++i) {
        std::uint8_t* pixel = band.data() + (i / Width) * Stride + (i % Width) * 4;
        // A spread of colours; gray pixels hold R = G = B.
        const auto level = static_cast<std::uint8_t>(i * 5);
        pixel[0] = level;
        pixel[1] =
            transform.sourceModel() == host::ColourProfile::Model::Gray ? level : level ^ 0x5A;
        pixel[2] =
            transform.sourceModel() == host::ColourProfile::Model::Gray ? level : 255 - level;
        pixel[3] = transform.sourceModel() == host::ColourProfile::Model::Cmyk ? level : 0xFF;
    }
    transform.apply(band.data(), Stride, Width, Rows);
    for (int y = 0; y < Rows; ++y) {
        const std::uint8_t* row = band.data() + y * Stride;
        for (int x = 0; x < Width; ++x) {
            if (row[x * 4 + 3] != 0xFF) {
                broken("the fourth byte of every pixel is 0xFF");
            }
        }
        for (int byte = Width * 4; byte < Stride; ++byte) {
            if (row[byte] != Marker) {
                broken("the bytes beyond a row stay as they are");
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<host::ColourProfile> profile = host::ColourProfile::fromIcc({data, size});
    if (!profile) {
        return 0;
    }
    // Built afresh every time (not kept), so that each input's own transform is built.
    if (const auto fromProfile =
            host::ColourTransform::build(*profile, host::ColourProfile::srgb())) {
        convertBand(*fromProfile);
    }
    // As a display's profile.
    if (const auto toProfile =
            host::ColourTransform::build(host::ColourProfile::srgb(), *profile)) {
        convertBand(*toProfile);
    }
    return 0;
}
