#include "host/picture/FilePictureLoader.h"

#include "host/picture/OpenedFile.h"
#include "host/picture/bmp/BmpDecoder.h"
#include "host/picture/gif/GifDecoder.h"
#include "host/picture/jpeg/JpegDecoder.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <unistd.h>

namespace host {

namespace {

using Decoder = Picture (*)(int fd, const DrawSizeFor& drawSize, const ColourProfile& display);

// The decoder of each format, chosen by the first bytes of a file whatever its name.
struct Format {
    std::string_view magic;
    Decoder decode;
};

constexpr Format Formats[] = {
    {"\xFF\xD8\xFF", decodeJpeg},
    {"BM", decodeBmp},
    {"GIF87a", decodeGif},
    {"GIF89a", decodeGif},
};

// The decoder that the first bytes of the file open at `fd` call for (read without moving the
// file offset); null when they announce none of the formats.
Decoder decoderFor(int fd) {
    char head[6];
    ssize_t got;
    do {
        got = ::pread(fd, head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        throw PictureLoadError(std::string("cannot read the file: ") + std::strerror(errno));
    }
    const std::string_view start(head, static_cast<std::size_t>(got));
    for (const Format& format : Formats) {
        if (start.starts_with(format.magic)) {
            return format.decode;
        }
    }
    return nullptr;
}

} // namespace

Picture FilePictureLoader::load(const std::string& path, const DrawSizeFor& drawSize,
                                const ColourProfile& display) {
    const OpenedFile file = OpenedFile::open(path);
    const Decoder decode = decoderFor(file.descriptor());
    if (decode == nullptr) {
        throw PictureLoadError("not a BMP, JPEG or GIF file: " + path);
    }
    return decode(file.descriptor(), drawSize, display);
}

} // namespace host
