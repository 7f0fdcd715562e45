#include "tests/support/hostile/BmpGifClaims.h"

#include "tests/support/pictures/BmpGifClaims.h"
#include "tests/support/pictures/LargePictures.h"

#include <string>

namespace hostile {

namespace {

CorpusEntry claim(std::string label, std::string name, std::string bytes, Outcome expected) {
    return {std::move(label), std::move(name), std::move(bytes), nullptr, std::move(expected)};
}

} // namespace

void addBmpGifClaims(std::vector<CorpusEntry>& c) {
    const QSize huge(8192, 8192);
    // A kilobyte or two of pixels holds not one row of 8192: the placard, and no memory for
    // the picture.
    for (const int bits : {1, 4, 8, 24}) {
        c.push_back(claim("BmpClaim" + std::to_string(bits) + "Bits",
                          "claim-" + std::to_string(bits) + ".bmp",
                          testsupport::bmpClaim(bits, huge, bits == 8 ? 2048 : 1024), placard()));
    }
    c.push_back(claim("BmpClaimRle8", "claim-rle8.bmp", testsupport::rleClaim(false, huge, 2048),
                      placard()));
    c.push_back(claim("BmpClaimRle4", "claim-rle4.bmp", testsupport::rleClaim(true, huge, 1024),
                      placard()));
    // Only the end mark: a whole file, every pixel palette entry 0.
    const QColor teal(0, 128, 128);
    c.push_back(claim("BmpRleOfOnlyItsEndMark", "claim-rle-end.bmp",
                      testsupport::rleEndMarkOnly(huge, 0x008080),
                      picture(huge, quarters(teal, teal, teal, teal))));
    c.push_back(
        claim("GifClaimOf35Bytes", "claim-35.gif", testsupport::gifScreenClaim(huge), placard()));
    c.push_back(claim("GifWithFourBytesOfData", "claim-4.gif", testsupport::gifWithDataBytes(4),
                      placard()));
    // One pixel on a large screen: a whole file, the screen in its background colour.
    const QColor plum(0x66, 0x33, 0x66);
    c.push_back(claim("GifOnePixelOnAHugeScreen", "claim-pixel.gif",
                      testsupport::gifOnePixelOnAScreen(huge, 0xFFCC00, 0x663366),
                      picture(huge, quarters(plum, plum, plum, plum))));
    // An interlaced frame of 60000 by 4000 on a screen of 100 by 100 (175 KB): the screen shows
    // the frame's corner, bands of 25 rows.
    std::vector<Sample> bands;
    for (const double y : {0.1, 0.4, 0.6, 0.9}) {
        bands.push_back(
            {{0.5, y}, QColor(testsupport::gifFrameOnScreenColour(static_cast<int>(y * 100)))});
    }
    c.push_back(claim("GifFrameFarPastItsScreen", "frame-past-screen.gif",
                      testsupport::gifFrameOnScreen(QSize(60000, 4000), QSize(100, 100), true),
                      picture(QSize(100, 100), bands)));
}

} // namespace hostile
