#pragma once

#include "host/colour/ColourProfile.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>

namespace host {

// A Little CMS transform from a source profile to an RGB target profile, working in place on
// bands of 4-byte pixels in the memory order of QImage::Format_RGB32. What the pixels hold before
// the conversion follows the source's model:
// - Rgb: RGB32 pixels.
// - Gray: RGB32 pixels with R = G = B, as libjpeg decodes a grayscale JPEG to RGB32.
// - Cmyk: C, M, Y, K bytes, every channel inverted (255 = no ink), as libjpeg gives Adobe's CMYK.
// Afterwards they are RGB32 in the target's colours with the fourth byte 0xFF. Holds no picture
// data; apply() may run on several threads at once.
class ColourTransform {
  public:
    // The fewest pixels worth handing to another thread (some 0.8 ms of work): fewer cost more
    // to hand out than they save.
    static constexpr qsizetype PixelsWorthAThread = qsizetype{1} << 16;

    // An uncached transform; null when Little CMS cannot link the two or `target` is not an RGB
    // profile. Most callers want transformBetween() (TransformCache.h) instead.
    static std::shared_ptr<const ColourTransform> build(const ColourProfile& source,
                                                        const ColourProfile& target);

    // Converts `rows` rows of `width` pixels in place, the first row at `pixels` and each further
    // one `stride` bytes after the one before; bytes beyond a row's `width` pixels stay as they
    // are. A large band is shared out to Qt's global thread pool. Throws std::invalid_argument
    // when `stride` is smaller than a row or larger than 4 GiB.
    void apply(std::uint8_t* pixels, qsizetype stride, int width, int rows) const;

    ColourProfile::Model sourceModel() const { return sourceModel_; }

  private:
    struct Deleter {
        void operator()(void* transform) const;
    };
    ColourTransform(void* transform, ColourProfile::Model sourceModel);

    void applySerially(std::uint8_t* pixels, qsizetype stride, int width, int rows) const;

    std::unique_ptr<void, Deleter> transform_;
    ColourProfile::Model sourceModel_;
};

} // namespace host
