/*
 * Recognises a picture format by comparing a file's first bytes with known signatures;
 * sniffPictureKind fetches those bytes and pictureKindOf judges them.
 */
#include "host/picture/PictureKind.h"

#include "host/picture/PictureLoader.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace host {

namespace {

bool startsWith(const unsigned char* bytes, long size, const char* magic, long length) {
    // The size is tested first, so memcmp never reads past the bytes of a short file.
    return size >= length && std::memcmp(bytes, magic, static_cast<std::size_t>(length)) == 0;
}

} // namespace

PictureKind pictureKindOf(const unsigned char* bytes, long size) {
    if (startsWith(bytes, size, "\xFF\xD8\xFF", 3)) {
        return PictureKind::Jpeg;
    }
    if (startsWith(bytes, size, "BM", 2)) {
        return PictureKind::Bmp;
    }
    if (startsWith(bytes, size, "GIF87a", 6) || startsWith(bytes, size, "GIF89a", 6)) {
        return PictureKind::Gif;
    }
    return PictureKind::Unknown;
}

PictureKind sniffPictureKind(int fd) {
    // Six bytes are enough for the longest signature, GIF's.
    unsigned char head[6];
    ssize_t got;
    do {
        got = ::pread(fd, head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        throw PictureLoadError(std::string("cannot read the file: ") + std::strerror(errno));
    }
    // An empty file gives a size of 0 and so comes out as Unknown, not as an error.
    return pictureKindOf(head, got);
}

} // namespace host
