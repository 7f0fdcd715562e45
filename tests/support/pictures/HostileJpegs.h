#pragma once

#include "tests/support/pictures/PictureFiles.h"

#include <string>

namespace testsupport {

// Claims and bombs: small JPEG files that ask a decoder for far more work or memory than the
// bytes they hold, made from sound files by surgery on their bytes. Each is to be refused or shown
// with what it holds, at once.

// An arithmetic-coded strip of 65500 by 16 pixels in `colour` and `sampling`, its frame claiming
// 65500 by 65500 pixels: past its first rows of blocks, libjpeg's arithmetic decoder goes on
// making up blocks from nothing.
std::string arithmeticClaim(JpegOptions::Colour colour, JpegOptions::Sampling sampling);

// An arithmetic-coded progressive strip of 65500 by 16 pixels, its frame claiming 65500 by 20000
// pixels: past its first rows of blocks, the decoder's zeros repeat the blocks above, and each of
// them is written into the coefficients that libjpeg holds for the whole picture.
std::string arithmeticProgressiveStripClaim();

// The arithmetic claim in 4:4:4 with ten thousand zero bytes at the end of its data: each of them
// decodes to many thousands of blocks that repeat the one before.
std::string arithmeticZerosClaim();

// A baseline picture claiming 65000 by 65000 pixels whose entropy-coded data meets a restart
// marker, though the file declares no restart interval.
std::string restartMarkerClaim();

// A picture claiming 65500 by 65500 pixels whose restart intervals of 65535 blocks hold no
// data: its entropy-coded data is nothing but one restart marker after another.
std::string emptyRestartIntervalsClaim();

// A progressive grey picture claiming 11000 by 11000 pixels whose `scans` scans (Huffman- or
// arithmetic-coded) hold a few dozen bytes each.
std::string scanBomb(int scans, bool arithmetic);

// A flat grey progressive picture of `size`, Huffman- or arithmetic-coded, whose last refinement
// scan is repeated `repeats` more times, each repeat after a comment segment of `commentBytes`
// (none for 0): every repeat costs a pass over the whole picture for a few bytes of data. The
// Huffman-coded one is encoded whole (at 8000x8000, 128 MB for a moment); the arithmetic-coded
// one is a flat 16 by 16 picture with its frame claiming `size`, whose decoder's zeros make the
// rest of it flat.
std::string flatRepeatedRefinement(QSize size, bool arithmetic, int repeats,
                                   std::size_t commentBytes);

// A CMYK (YCCK) strip of 65500 by 16 pixels with the ICC profile `icc` embedded, claiming 65500
// by 65500 pixels.
std::string cmykClaimWithProfile(const std::string& icc);

} // namespace testsupport
