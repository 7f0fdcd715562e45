/*
 * Decodes a whole picture with QImageReader and then has it scaled for drawing. The size is
 * checked from the header where possible, and drawSize is asked only after decoding has succeeded,
 * with the size of the decoded image. Failures of the file or the reader are thrown as
 * PictureLoadError.
 */
#include "host/picture/QtPictureDecoder.h"

#include "host/picture/DrawScaling.h"
#include "host/picture/PictureLimits.h"

#include <QFile>
#include <QImageReader>

#include <string>

namespace host {

namespace {

QByteArray formatName(PictureKind kind) {
    switch (kind) {
    case PictureKind::Bmp:
        return "bmp";
    case PictureKind::Gif:
        return "gif";
    default:
        throw PictureLoadError("no Qt reader for this kind of file");
    }
}

} // namespace

Picture decodeWithQt(int fd, PictureKind kind, const DrawSizeFor& drawSize) {
    QFile file;
    // DontCloseHandle leaves the descriptor open when the QFile goes, so it still belongs to the
    // caller.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        throw PictureLoadError("cannot read the file: " + file.errorString().toStdString());
    }
    // The reader refuses, before allocating, any image above the limit.
    QImageReader::setAllocationLimit(MaxPictureMebibytes);
    QImageReader reader(&file, formatName(kind));
    // With both kinds of detection off, only the reader named by `kind` is used.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);

    // The header's size, where the reader knows it, rejects an absurd picture before decoding.
    const QSize claimed = reader.size();
    // An invalid size means the reader cannot tell yet; decoding then goes ahead under the
    // allocation limit alone.
    if (claimed.isValid() && !fitsPictureLimit(claimed)) {
        throw PictureLoadError("the picture claims an empty or too large size");
    }
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) {
        throw PictureLoadError("cannot decode the picture: " + reader.errorString().toStdString());
    }
    const QSize natural = decoded.size();
    if (natural.isEmpty()) {
        throw PictureLoadError("the picture has no pixels");
    }
    const QSize target = drawSize(natural);
    return {natural, scaledForDrawing(std::move(decoded), target)};
}

} // namespace host
