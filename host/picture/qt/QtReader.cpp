#include "host/picture/qt/QtReader.h"

#include "host/picture/DisplayColours.h"
#include "host/picture/DrawScaling.h"
#include "host/picture/PictureLimits.h"
#include "host/picture/qt/QtDecoders.h"

#include <string>
#include <utility>

namespace host {

void configureQtReaders() {
    // The readers refuse, before allocating, any image above the limit (counted at four bytes a
    // pixel whatever its format), also where a header claims less than the reader then makes.
    QImageReader::setAllocationLimit(MaxPictureMebibytes);
}

QtReader::QtReader(int fd, const char* format) {
    if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        throw PictureLoadError("cannot read the file: " + file_.errorString().toStdString());
    }
    reader_.setDevice(&file_);
    reader_.setFormat(format);
    reader_.setAutoDetectImageFormat(false);
    reader_.setDecideFormatFromContent(false);
}

void QtReader::readInto(QImage& image) {
    if (!reader_.read(&image) || image.isNull()) {
        throw PictureLoadError("cannot decode the picture: " + reader_.errorString().toStdString());
    }
}

Picture pictureAtDrawSize(QImage decoded, const DrawSizeFor& drawSize, const ColourProfile& source,
                          const ColourProfile& display) {
    const QSize natural = decoded.size();
    if (natural.isEmpty()) {
        throw PictureLoadError("the picture has no pixels");
    }
    const QSize target = drawSize(natural);
    return {natural,
            scaledForDrawing(inDisplayColours(std::move(decoded), source, display), target)};
}

} // namespace host
