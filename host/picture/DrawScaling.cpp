/*
 * Brings a decoded picture into a paint format and then to its draw size. The format conversion
 * comes first, so a picture returned unscaled has a paint format too.
 */
#include "host/picture/DrawScaling.h"

#include "host/picture/Picture.h"
#include "host/picture/PictureLimits.h"

namespace host {

QImage scaledForDrawing(QImage decoded, QSize drawSize) {
    const QImage::Format paintFormat =
        decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage image = std::move(decoded).convertToFormat(paintFormat);
    if (image.isNull()) {
        throw PictureLoadError("the decoded picture is empty");
    }
    if (drawSize.isEmpty() || drawSize == image.size()) {
        return image;
    }
    // Checked before scaling, so that an oversized request fails without its pixels being
    // allocated.
    if (!fitsPictureLimit(drawSize)) {
        throw PictureLoadError("the draw size is too large");
    }
    QImage scaled = image.scaled(drawSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) {
        throw PictureLoadError("out of memory while scaling the picture");
    }
    return scaled;
}

} // namespace host
