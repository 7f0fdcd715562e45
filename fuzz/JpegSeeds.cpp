/*
 * Encodes one photo-like picture under a table of option sets, then builds a second group of files
 * from the hostile JPEG helpers, and passes both groups in that order to the caller's function.
 * Nothing is stored here: where the bytes go is the caller's choice, and the result counts the
 * calls made.
 */
#include "fuzz/JpegSeeds.h"

#include "tests/support/colour/TestProfiles.h"
#include "tests/support/pictures/HostileJpegs.h"
#include "tests/support/pictures/PictureFiles.h"

#include <vector>

namespace {

using testsupport::JpegOptions;
using Colour = JpegOptions::Colour;
using Sampling = JpegOptions::Sampling;

struct Seed {
    const char* name;
    JpegOptions options;
};

// Each entry names only the options that differ from JpegOptions' defaults, so a new combination
// needs just a row here with an unused name.
const Seed SoundSeeds[] = {
    {"optimised.jpg", {.optimised = true}},
    {"progressive-444.jpg", {.progressive = true, .sampling = Sampling::S444}},
    {"progressive-422.jpg", {.progressive = true, .sampling = Sampling::S422}},
    {"arithmetic-440.jpg", {.arithmetic = true, .sampling = Sampling::S440}},
    {"arithmetic-411.jpg", {.arithmetic = true, .sampling = Sampling::S411}},
    {"arithmetic-progressive.jpg", {.progressive = true, .arithmetic = true}},
    {"restart-every-block.jpg", {.restartBlocks = 1}},
    {"restart-every-row-arithmetic.jpg", {.arithmetic = true, .restartRows = 1}},
    {"grey-progressive.jpg", {.progressive = true, .colour = Colour::Gray}},
    {"cmyk-arithmetic.jpg", {.arithmetic = true, .colour = Colour::Cmyk}},
    {"ycck-progressive.jpg", {.progressive = true, .colour = Colour::Ycck}},
    {"stored-rgb.jpg", {.colour = Colour::StoredRgb}},
};

} // namespace

// The name handed over is a temporary string made for that call, so a receiver that keeps it must
// copy it.
int writeJpegSeeds(
    const std::function<void(const std::string& name, const std::string& bytes)>& write) {
    int written = 0;
    // One picture serves the whole table, so those seeds differ by their options alone.
    const QImage photo = testsupport::photoLikeImage(40, 30);
    for (const Seed& seed : SoundSeeds) {
        write(seed.name, testsupport::encodeJpeg(photo, seed.options));
        ++written;
    }
    const colourtest::Icc cmyk = colourtest::cmykLutProfile();
    // These are all built before the first is written. The profile is copied by its iterator
    // range, so zero bytes inside it do not cut it short.
    const std::vector<std::pair<const char*, std::string>> claims = {
        {"claim-arithmetic.jpg", testsupport::arithmeticClaim(Colour::Rgb, Sampling::S444)},
        {"claim-arithmetic-cmyk.jpg",
         testsupport::arithmeticClaim(Colour::Cmyk, Sampling::Default)},
        {"claim-cmyk-profile.jpg",
         testsupport::cmykClaimWithProfile(std::string(cmyk.begin(), cmyk.end()))},
        {"claim-arithmetic-zeros.jpg", testsupport::arithmeticZerosClaim()},
        {"claim-restart.jpg", testsupport::restartMarkerClaim()},
        {"claim-empty-intervals.jpg", testsupport::emptyRestartIntervalsClaim()},
        {"bomb-scans.jpg", testsupport::scanBomb(990, false)},
        {"bomb-arithmetic-scans.jpg", testsupport::scanBomb(300, true)},
    };
    for (const auto& [name, bytes] : claims) {
        write(name, bytes);
        ++written;
    }
    return written;
}
