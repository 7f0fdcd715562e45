#pragma once

#include "host/picture/bmp/BmpHeaders.h"

#include <QRgb>

namespace host {

// Makes the stored rows of an uncompressed BMP pixels to draw: RGB32, or premultiplied ARGB32
// for a picture with an alpha channel, each channel widened to eight bits as BmpHeaders says.
class BmpPixels {
  public:
    explicit BmpPixels(const BmpHeaders& headers) : headers_(headers) {}

    // `count` pixels of a stored row from `stored`, which holds the first of them at the start
    // of its first byte (a whole row is size.width() pixels from the row's start).
    void convertPixels(const uchar* stored, int count, QRgb* out) const;

  private:
    void convertMasked(const uchar* stored, int count, QRgb* out) const;

    const BmpHeaders& headers_;
};

} // namespace host
