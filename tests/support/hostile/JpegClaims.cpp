#include "tests/support/hostile/JpegClaims.h"

#include "tests/support/colour/TestProfiles.h"
#include "tests/support/pictures/HostileJpegs.h"
#include "tests/support/pictures/JpegBytes.h"
#include "tests/support/pictures/PictureFiles.h"

namespace hostile {

namespace {

using testsupport::JpegOptions;
using Colour = JpegOptions::Colour;
using Sampling = JpegOptions::Sampling;

// Fills the entry's fields in the order they are declared. The null `make` marks it as a plain
// file written from `bytes`.
CorpusEntry claim(std::string label, std::string name, std::string bytes, Outcome expected) {
    return {std::move(label), std::move(name), std::move(bytes), nullptr, std::move(expected)};
}

} // namespace

void addJpegClaims(std::vector<CorpusEntry>& c) {
    // The strips hold their first rows of blocks whole; below them, the arithmetic decoder's own
    // zeros repeat the last row.
    const QSize largest(65500, 65500);
    c.push_back(claim("JpegArithmeticClaim", "claim-arithmetic.jpg",
                      testsupport::arithmeticClaim(Colour::Rgb, Sampling::S444), picture(largest)));
    c.push_back(claim("JpegArithmeticCmykClaim", "claim-arithmetic-cmyk.jpg",
                      testsupport::arithmeticClaim(Colour::Cmyk, Sampling::Default),
                      picture(largest)));
    c.push_back(claim("JpegArithmeticZerosClaim", "claim-arithmetic-zeros.jpg",
                      testsupport::arithmeticZerosClaim(), picture(largest)));
    // A strip of 16 pixels at 4:2:0 is a single row of blocks, in which its data ends.
    c.push_back(claim("JpegArithmeticClaimInItsFirstRow", "claim-arithmetic-420.jpg",
                      testsupport::arithmeticClaim(Colour::Rgb, Sampling::S420), placard()));
    const colourtest::Icc cmyk = colourtest::cmykLutProfile();
    c.push_back(claim("JpegCmykClaimWithAProfile", "claim-cmyk-profile.jpg",
                      testsupport::cmykClaimWithProfile(std::string(cmyk.begin(), cmyk.end())),
                      picture(largest)));
    c.push_back(claim("JpegRestartMarkerClaim", "claim-restart.jpg",
                      testsupport::restartMarkerClaim(), placard()));
    c.push_back(claim("JpegEmptyRestartIntervalsClaim", "claim-empty-intervals.jpg",
                      testsupport::emptyRestartIntervalsClaim(), placard()));
    c.push_back(
        claim("JpegScanBomb", "bomb-scans.jpg", testsupport::scanBomb(990, false), placard()));
    c.push_back(claim("JpegScanBombOverTheScanLimit", "bomb-too-many-scans.jpg",
                      testsupport::scanBomb(1001, false), placard()));
    c.push_back(claim("JpegArithmeticScanBomb", "bomb-arithmetic-scans.jpg",
                      testsupport::scanBomb(300, true), placard()));
    // Its decoder's zeros repeat the strip's blocks down the claimed rows: far more scan work than
    // its bytes hold (its coefficients, held compactly, are no longer the bound that stops it).
    c.push_back(claim("JpegArithmeticProgressiveStripClaim",
                      "claim-arithmetic-progressive-strip.jpg",
                      testsupport::arithmeticProgressiveStripClaim(), placard()));
    // Progressive claims: their coefficients would take gigabytes for a few hundred bytes.
    const QImage small = testsupport::photoLikeImage(64, 48, 10);
    for (const bool arithmetic : {false, true}) {
        c.push_back(claim(
            arithmetic ? "JpegArithmeticProgressiveClaim" : "JpegProgressiveClaim",
            arithmetic ? "claim-progressive-arithmetic.jpg" : "claim-progressive.jpg",
            testsupport::withFrameSize(
                testsupport::encodeJpeg(small, {.progressive = true, .arithmetic = arithmetic}),
                65500, 65500),
            placard()));
    }
}

} // namespace hostile
