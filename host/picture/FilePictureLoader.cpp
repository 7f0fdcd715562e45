#include "host/picture/FilePictureLoader.h"

#include "host/picture/JpegDecoder.h"
#include "host/picture/OpenedFile.h"
#include "host/picture/PictureKind.h"
#include "host/picture/QtPictureDecoder.h"

namespace host {

Picture FilePictureLoader::load(const std::string& path, const DrawSizeFor& drawSize) {
    const OpenedFile file = OpenedFile::open(path);
    const PictureKind kind = sniffPictureKind(file.descriptor());
    switch (kind) {
    case PictureKind::Jpeg:
        return decodeJpeg(file.descriptor(), drawSize);
    case PictureKind::Bmp:
    case PictureKind::Gif:
        return decodeWithQt(file.descriptor(), kind, drawSize);
    case PictureKind::Unknown:
        break;
    }
    throw PictureLoadError("not a BMP, JPEG or GIF file: " + path);
}

} // namespace host
