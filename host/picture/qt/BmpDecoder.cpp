#include "host/picture/qt/QtDecoders.h"

#include "host/picture/PictureLimits.h"
#include "host/picture/qt/QtReader.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// Where the file header says the pixels begin.
constexpr std::size_t PixelOffsetAt = 10;
constexpr std::size_t FileHeaderSize = 14;

// The fields of a version-5 information header (BITMAPV5HEADER) that tell its colour space.
constexpr std::size_t V5HeaderSize = 124;
constexpr std::size_t ColourSpaceTypeAt = 56;
constexpr std::size_t ProfileOffsetAt = 112;
constexpr std::size_t ProfileSizeAt = 116;
// "MBED": the header is followed by the profile itself. A linked profile ("LINK") names a file,
// which is never opened: its picture counts as sRGB, like every other one.
constexpr quint32 ProfileEmbedded = 0x4D424544;

// The file header and as much of a version-5 information header as the file holds, read once.
struct BmpHeaders {
    unsigned char bytes[FileHeaderSize + V5HeaderSize];
    std::size_t size;
    std::uint64_t fileSize;

    static BmpHeaders of(int fd) {
        BmpHeaders headers{};
        struct stat status{};
        const ssize_t got = ::pread(fd, headers.bytes, sizeof headers.bytes, 0);
        headers.size = got > 0 ? static_cast<std::size_t>(got) : 0;
        headers.fileSize =
            ::fstat(fd, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
        return headers;
    }
};

// Whether the file holds any byte at the offset its header gives for the pixels.
bool holdsPixels(const BmpHeaders& headers) {
    return headers.size >= FileHeaderSize &&
           std::uint64_t{qFromLittleEndian<quint32>(headers.bytes + PixelOffsetAt)} <
               headers.fileSize;
}

// The profile embedded in the BMP file open at `fd`, or sRGB when it embeds none that can be
// used.
ColourProfile bmpProfile(int fd, const BmpHeaders& headers) {
    if (headers.size < sizeof headers.bytes) {
        return ColourProfile::srgb();
    }
    const unsigned char* info = headers.bytes + FileHeaderSize;
    if (qFromLittleEndian<quint32>(info) < V5HeaderSize ||
        qFromLittleEndian<quint32>(info + ColourSpaceTypeAt) != ProfileEmbedded) {
        return ColourProfile::srgb();
    }
    const auto size = qFromLittleEndian<quint32>(info + ProfileSizeAt);
    if (size == 0 || size > ColourProfile::MaxIccBytes) {
        return ColourProfile::srgb();
    }
    std::vector<std::uint8_t> icc(size);
    const off_t at = static_cast<off_t>(FileHeaderSize) +
                     static_cast<off_t>(qFromLittleEndian<quint32>(info + ProfileOffsetAt));
    if (::pread(fd, icc.data(), icc.size(), at) != static_cast<ssize_t>(icc.size())) {
        return ColourProfile::srgb();
    }
    const std::optional<ColourProfile> profile = ColourProfile::fromIcc(icc);
    return profile && profile->model() == ColourProfile::Model::Rgb ? *profile
                                                                    : ColourProfile::srgb();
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

} // namespace

// Qt's BMP reader writes only the pixels the file holds: the rows missing from a cut-off file
// and the pixels that run-length data skips would keep whatever the memory held before, a
// different picture on every display. It reads into an image of the picture's own size and
// format when it is given one, so it is given one that is blank already; should it ever make
// an image of its own instead, the file is refused rather than shown with undefined pixels.
Picture decodeBmp(int fd, const DrawSizeFor& drawSize, const ColourProfile& display) {
    const BmpHeaders headers = BmpHeaders::of(fd);
    if (!holdsPixels(headers)) {
        throw PictureLoadError("the file ends before its pixels begin");
    }
    QtReader reader(fd, "bmp");
    // The header's height is negative for a picture stored top row first.
    const QSize claimed = reader.claimedSize();
    const std::int64_t height = std::llabs(static_cast<long long>(claimed.height()));
    const QSize size(claimed.width(), height > INT32_MAX ? -1 : static_cast<int>(height));
    if (!fitsPictureLimit(size)) {
        throw PictureLoadError("the picture claims an empty or too large size");
    }
    QImage image = blankImage(size, reader.imageFormat());
    const uchar* const prepared = image.constBits();
    reader.readInto(image);
    if (image.constBits() != prepared) {
        throw PictureLoadError("the BMP reader would leave the pixels it does not read undefined");
    }
    return pictureAtDrawSize(std::move(image), drawSize, bmpProfile(fd, headers), display);
}

} // namespace host
