#pragma once

#include "host/picture/bmp/BmpHeaders.h"

#include <QRgb>

namespace host {

// Makes the stored rows of an uncompressed BMP pixels to draw: RGB32, or premultiplied ARGB32
// for a picture with an alpha channel, each channel widened to eight bits as BmpHeaders says.
class BmpPixels {
  public:
    explicit BmpPixels(const BmpHeaders& headers) : headers_(headers) {}

    // One stored row at `stored` (BmpHeaders::rowBytes() bytes) as size.width() pixels.
    void convertRow(const uchar* stored, QRgb* out) const;

  private:
    void convertMasked(const uchar* stored, QRgb* out) const;

    const BmpHeaders& headers_;
};

} // namespace host
