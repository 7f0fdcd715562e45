#pragma once

#include "host/colour/ColourProfile.h"
#include "host/picture/Picture.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>

namespace host {

// Qt's reader for exactly one format over the file open at `fd`, whatever its content looks
// like (the loader has told the format by the content already). The file stays open.
class QtReader {
  public:
    // `format` as Qt names it ("bmp", "gif"). Throws PictureLoadError.
    QtReader(int fd, const char* format);

    // The size the file's header claims; invalid where the reader cannot tell.
    QSize claimedSize() { return reader_.size(); }
    QImage::Format imageFormat() { return reader_.imageFormat(); }

    // Decodes the picture into `image`, in place when it has the picture's size and format.
    // Throws PictureLoadError.
    void readInto(QImage& image);

  private:
    QFile file_;
    QImageReader reader_;
};

// `decoded`, whose colours are `source`'s, as a picture of its own size in the colours of
// `display`, scaled smoothly to the size `drawSize` gives for it. Throws PictureLoadError.
Picture pictureAtDrawSize(QImage decoded, const DrawSizeFor& drawSize, const ColourProfile& source,
                          const ColourProfile& display);

} // namespace host
