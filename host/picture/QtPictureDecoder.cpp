#include "host/picture/QtPictureDecoder.h"

#include "host/picture/DrawScaling.h"
#include "host/picture/PictureLimits.h"

#include <QFile>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

// Makes `reader` read its own format only, whatever the content looks like.
void keepToItsFormat(QImageReader& reader) {
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
}

void readInto(QImageReader& reader, QImage& image) {
    if (!reader.read(&image) || image.isNull()) {
        throw PictureLoadError("cannot decode the picture: " + reader.errorString().toStdString());
    }
}

// An image of `size` and `format` whose every pixel is black, or palette entry 0.
QImage blankImage(QSize size, QImage::Format format) {
    QImage image(size, format);
    if (image.depth() <= 8) {
        image.fill(0u);
    } else {
        image.fill(Qt::black);
    }
    return image;
}

std::uint32_t little32(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// Whether the BMP file open at `fd` holds any byte at the offset its header gives for the pixels.
bool bmpHoldsPixels(int fd) {
    unsigned char header[14];
    struct stat status {};
    if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        ::fstat(fd, &status) != 0) {
        return false;
    }
    return static_cast<std::uint64_t>(little32(header + 10)) <
           static_cast<std::uint64_t>(status.st_size);
}

// Qt's BMP reader writes only the pixels the file holds: the rows missing from a cut-off file
// and the pixels that run-length data skips would keep whatever the memory held before, a
// different picture on every display. It reads into an image of the picture's own size and
// format when it is given one, so it is given one that is blank already; should it ever make
// an image of its own instead, the file is refused rather than shown with undefined pixels.
QImage readBmp(QFile& file, int fd) {
    if (!bmpHoldsPixels(fd)) {
        throw PictureLoadError("the file ends before its pixels begin");
    }
    QImageReader reader(&file, formatName(PictureKind::Bmp));
    keepToItsFormat(reader);
    // The header's height is negative for a picture stored top row first.
    const QSize claimed = reader.size();
    const std::int64_t height = std::llabs(static_cast<long long>(claimed.height()));
    const QSize size(claimed.width(), height > INT32_MAX ? -1 : static_cast<int>(height));
    if (!fitsPictureLimit(size)) {
        throw PictureLoadError("the picture claims an empty or too large size");
    }
    QImage image = blankImage(size, reader.imageFormat());
    const uchar* const prepared = image.constBits();
    readInto(reader, image);
    if (image.constBits() != prepared) {
        throw PictureLoadError("the BMP reader would leave the pixels it does not read undefined");
    }
    return image;
}

QImage readGif(QFile& file) {
    QImageReader reader(&file, formatName(PictureKind::Gif));
    keepToItsFormat(reader);
    // The header's size, where the reader knows it, rejects an absurd picture before decoding.
    const QSize claimed = reader.size();
    if (claimed.isValid() && !fitsPictureLimit(claimed)) {
        throw PictureLoadError("the picture claims an empty or too large size");
    }
    QImage image;
    readInto(reader, image);
    return image;
}

} // namespace

Picture decodeWithQt(int fd, PictureKind kind, const DrawSizeFor& drawSize) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        throw PictureLoadError("cannot read the file: " + file.errorString().toStdString());
    }
    // The reader refuses, before allocating, any image above the limit.
    QImageReader::setAllocationLimit(MaxPictureMebibytes);
    const QImage decoded = kind == PictureKind::Bmp ? readBmp(file, fd) : readGif(file);
    const QSize natural = decoded.size();
    if (natural.isEmpty()) {
        throw PictureLoadError("the picture has no pixels");
    }
    const QSize target = drawSize(natural);
    return {natural, scaledForDrawing(decoded, target)};
}

} // namespace host
