#include "host/picture/qt/QtDecoders.h"

#include "host/picture/PictureLimits.h"
#include "host/picture/qt/QtReader.h"

#include <utility>

namespace host {

Picture decodeGif(int fd, const DrawSizeFor& drawSize, const ColourProfile& display) {
    QtReader reader(fd, "gif");
    // The header's size, where the reader knows it, rejects an absurd picture before decoding.
    const QSize claimed = reader.claimedSize();
    if (claimed.isValid() && !fitsPictureLimit(claimed)) {
        throw PictureLoadError("the picture claims an empty or too large size");
    }
    QImage image;
    reader.readInto(image);
    return pictureAtDrawSize(std::move(image), drawSize, ColourProfile::srgb(), display);
}

} // namespace host
