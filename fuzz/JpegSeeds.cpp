/*
 * Builds JPEG files in memory and passes each one, with its file name, to a callback. Three groups
 * go out in a fixed order: one small photo encoded under a table of options, then claims and scan
 * bombs, then padded, cut and large files. Names must differ across all three groups, and nothing
 * here checks that they do.
 */
#include "fuzz/JpegSeeds.h"

#include "tests/support/colour/TestProfiles.h"
#include "tests/support/pictures/HostileJpegs.h"
#include "tests/support/pictures/JpegBytes.h"
#include "tests/support/pictures/PictureFiles.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::JpegOptions;
using Colour = JpegOptions::Colour;
using Sampling = JpegOptions::Sampling;

struct Seed {
    const char* name;
    JpegOptions options;
};

// An option left out keeps its JpegOptions default. Designated initialisers must follow the order
// in which JpegOptions declares its fields, so `.progressive` comes before `.arithmetic`.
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

// Files whose padding, garbage, zeros and refinements the loader must not pay for, and photos it
// decodes at a reduced scale from compact coefficients: each under 1 MB, the fuzzer's most.
std::vector<std::pair<const char*, std::string>> paddedAndCut() {
    // Progressive, so that there are several scans to put bytes between.
    const std::string photo =
        testsupport::encodeJpeg(testsupport::photoLikeImage(320, 240), {.progressive = true});
    const std::string arithmeticPhoto = testsupport::encodeJpeg(
        testsupport::photoLikeImage(320, 240), {.progressive = true, .arithmetic = true});
    // 0xFE marks a JPEG comment. A segment's two-byte length counts itself, so the 700 here could
    // grow to 65533 at most.
    const std::string comment = testsupport::jpegSegment(0xFE, std::string(700, 'c'));
    const std::string zeros(64 * 1024, '\0');
    const std::string withoutEnd = testsupport::withoutEndMarker(photo);
    // Smooth, at a low quality: large, in few bytes, decoded at 2/8 for the screen.
    const QImage smooth = testsupport::gradientImage(400, 300).scaled(
        4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Dimensions cost few bytes, padding costs its full length: 40000 by 40000 declares 1.6
    // billion pixels, while the garbage entry adds 102400 bytes whatever the picture's size. Check
    // the 1 MB limit when raising a count or the quality.
    return {
        {"refinements-behind-comments.jpg",
         testsupport::flatRepeatedRefinement({2000, 2000}, false, 100, 700)},
        {"refinements-behind-comments-arithmetic-40000.jpg",
         testsupport::flatRepeatedRefinement({40000, 40000}, true, 600, 700)},
        {"comment-before-each-scan.jpg", testsupport::withBeforeEachScan(photo, comment)},
        {"fill-before-each-scan.jpg",
         testsupport::withBeforeEachScan(arithmeticPhoto, std::string(4096, '\xFF'))},
        {"garbage-between-scans.jpg",
         testsupport::withBeforeScan(photo, 4, std::string(100 * 1024, '\x55'))},
        {"no-end-marker.jpg", withoutEnd},
        {"no-end-marker-zeros.jpg", withoutEnd + zeros},
        {"arithmetic-trailing-zeros.jpg",
         testsupport::withBeforeScan(arithmeticPhoto, 3, std::string(4096, '\0'))},
        {"progressive-4000x3000.jpg",
         testsupport::encodeJpeg(smooth, {.quality = 20, .progressive = true})},
        {"separate-scans.jpg",
         testsupport::encodeJpeg(testsupport::photoLikeImage(96, 64), {.separateScans = true})},
    };
}

} // namespace

// The strings given to `write` are valid only during the call, so it must copy what it keeps. An
// exception from it ends the run and the count is lost.
int writeJpegSeeds(
    const std::function<void(const std::string& name, const std::string& bytes)>& write) {
    int written = 0;
    // 30 rows are not a multiple of 8: they take four rows of blocks, the last with only six rows
    // of picture, so the edge padding is covered too.
    const QImage photo = testsupport::photoLikeImage(40, 30);
    for (const Seed& seed : SoundSeeds) {
        write(seed.name, testsupport::encodeJpeg(photo, seed.options));
        ++written;
    }
    // Kept in a variable because begin() and end() below must come from the same object.
    const colourtest::Icc cmyk = colourtest::cmykLutProfile();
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
    // The loop keeps the returned vector alive until it ends, and these larger files are not built
    // before the claims are written.
    for (const auto& [name, bytes] : paddedAndCut()) {
        write(name, bytes);
        ++written;
    }
    return written;
}
