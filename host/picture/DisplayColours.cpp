/*
 * Converts the pixels of an opaque picture from its own colour profile to that of the display.
 */
#include "host/picture/DisplayColours.h"

#include "host/colour/TransformCache.h"
#include "host/picture/Picture.h"

namespace host {

QImage inDisplayColours(QImage image, const ColourProfile& source, const ColourProfile& display) {
    const std::shared_ptr<const ColourTransform> transform = transformBetween(source, display);
    // The pixels handed to apply are RGB32, so a transform that expects another source model
    // cannot be used on them.
    if (!transform || transform->sourceModel() != ColourProfile::Model::Rgb ||
        image.hasAlphaChannel()) {
        return image;
    }
    QImage converted = std::move(image).convertToFormat(QImage::Format_RGB32);
    if (converted.isNull()) {
        throw PictureLoadError("out of memory for the picture");
    }
    transform->apply(converted.bits(), converted.bytesPerLine(), converted.width(),
                     converted.height());
    return converted;
}

} // namespace host
