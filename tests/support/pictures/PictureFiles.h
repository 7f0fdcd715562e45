#pragma once

#include "tests/support/files/TempFolder.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Pictures to encode (all RGB32).

// Every pixel `colour`.
QImage solidImage(int width, int height, QColor colour);

// The four quarters in four colours; the quarters' borders sit at width/2 and height/2.
QImage quadrantImage(int width, int height, QColor topLeft, QColor topRight, QColor bottomLeft,
                     QColor bottomRight);

// A smooth gradient: red grows to the right, green downwards, blue along the diagonal.
QImage gradientImage(int width, int height);

// The gradient with fine noise of +-`noise` per channel on top (repeatable for a `seed`): like a
// photo, it compresses neither too well nor too badly.
QImage photoLikeImage(int width, int height, int noise = 12, std::uint32_t seed = 1);

// Encoders: the bytes of a file.

// BMP with a BITMAPINFOHEADER, rows bottom-up, no compression. `bitsPerPixel` 24 or 32 store
// colours directly; 1, 4 or 8 store a palette of the image's colours (std::invalid_argument when
// there are more colours than the depth holds).
std::string encodeBmp(const QImage& image, int bitsPerPixel = 24);

// A 24-bit BMP with a version-5 header that embeds the ICC profile `icc` after the pixels.
std::string encodeBmpWithProfile(const QImage& image, const std::string& icc);

struct JpegOptions {
    enum class Colour { Rgb, Gray, Cmyk, Ycck, StoredRgb };
    // How much the luminance is sampled more finely than the colour, across by down.
    enum class Sampling { Default, S444, S422, S420, S440, S411 };
    int quality = 90;
    bool progressive = false;
    // Sequential, but the first component in a scan of its own and the others in a second one:
    // a file of several scans that is not progressive.
    bool separateScans = false;
    // Progressive in few scans: the DC of every component, then each component's AC
    // coefficients whole in a scan of its own (a script of its own, not libjpeg's).
    bool wholeAcScans = false;
    bool arithmetic = false;
    // Rgb stores luminance and colour (YCbCr) made from RGB, StoredRgb the red, green and blue
    // themselves; Gray stores the luminance; Cmyk and Ycck store inverted CMYK (255 = no ink), as
    // Adobe's programs write it.
    Colour colour = Colour::Rgb;
    // For Rgb; Default is libjpeg's 4:2:0. The other colours keep every sample.
    Sampling sampling = Sampling::Default;
    // Huffman tables made for the picture instead of the standard ones.
    bool optimised = false;
    // 1 to 8: an EXIF block recording this orientation; 0: no EXIF block. `image` is stored as
    // given, so a reader has to turn it.
    int exifOrientation = 0;
    bool exifLittleEndian = false;
    // A restart marker after every this many rows of blocks, or after every this many blocks
    // (MCUs); 0: none.
    int restartRows = 0;
    int restartBlocks = 0;
    // An ICC profile to embed, in APP2 segments of at most `iccChunkBytes` of it each.
    std::string iccProfile = {};
    std::size_t iccChunkBytes = 65519;
    // EXIF that says Adobe RGB (1998) as cameras write it: colour space "uncalibrated" and the
    // interoperability index "R03" (with the orientation, if one is asked for).
    bool exifAdobeRgb = false;
};

// JPEG through libjpeg, YCbCr 4:2:0 unless `options` say otherwise.
std::string encodeJpeg(const QImage& image, const JpegOptions& options = {});

// A JPEG of `size` whose rows `row` writes as RGB888 one at a time (y from 0 down), so that a
// picture too large to hold is never held; YCbCr, or grey (the red channel) where `options.colour`
// is Gray; EXIF is not used.
std::string encodeJpegRows(QSize size, const std::function<void(int y, uchar* rgb)>& row,
                           const JpegOptions& options = {});

struct GifOptions {
    int delayCentiseconds = 10;
    // Rows stored in the order of the four interlace passes and flagged as such.
    bool interlaced = false;
    // The logical screen's size; the frames' size when not given.
    std::optional<QSize> screen = std::nullopt;
    // Where the frames lie on the screen.
    QPoint frameOffset = QPoint(0, 0);
    // The palette index that every frame's graphic control block names transparent; none when
    // not given.
    std::optional<int> transparentIndex = std::nullopt;
    // The screen's background colour, an index into the global palette.
    int backgroundIndex = 0;
};

// GIF89a through giflib, one frame per image (all the same size, at `frameOffset`, each for the
// delay; a looping animation when there are several). A global palette holds the frames' colours
// exactly when there are at most 256 of them, else a fixed 6x7x6 colour cube (nearest colour).
// Without frames: a screen and a palette only, for which `options.screen` must be given.
std::string encodeGif(const std::vector<QImage>& frames, const GifOptions& options);
std::string encodeGif(const std::vector<QImage>& frames, int delayCentiseconds = 10);

// Writers: encode into `folder` under `name`, replacing what was there; return the full path.

std::string writeBmp(const TempFolder& folder, std::string_view name, const QImage& image,
                     int bitsPerPixel = 24);
std::string writeJpeg(const TempFolder& folder, std::string_view name, const QImage& image,
                      const JpegOptions& options = {});
std::string writeGif(const TempFolder& folder, std::string_view name,
                     const std::vector<QImage>& frames, int delayCentiseconds = 10);

} // namespace testsupport
