#include "host/picture/bmp/BmpDecoder.h"
#include "host/picture/UninitialisedArray.h"

#include "host/picture/FileBytes.h"
#include "host/picture/StreamedPicture.h"
#include "host/picture/bmp/BmpHeaders.h"
#include "host/picture/bmp/BmpPixels.h"
#include "host/picture/bmp/BmpRunLengths.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// No run-length BMP is this wide in practice; the cap keeps the rows a decode of one holds
// small, whatever the few bytes of a file claim.
constexpr int MaxRunLengthWidth = 65535;
// Rows read and converted at a time: enough that a read costs little per row, few enough that
// the band stays small.
constexpr std::size_t BandBytes = std::size_t{1} << 20;

std::uint64_t sizeOf(int fd) {
    struct stat status{};
    if (::fstat(fd, &status) != 0) {
        throw PictureLoadError("cannot examine the file");
    }
    return static_cast<std::uint64_t>(status.st_size);
}

// The profile embedded in the file, or sRGB when it embeds none that can be used.
ColourProfile embeddedProfile(int fd, const BmpHeaders& headers) {
    if (headers.profileSize == 0 || headers.profileSize > ColourProfile::MaxIccBytes) {
        return ColourProfile::srgb();
    }
    std::vector<std::uint8_t> icc(headers.profileSize);
    FileBytes bytes(fd, headers.profileOffset);
    if (bytes.read(icc.data(), icc.size()) != icc.size()) {
        return ColourProfile::srgb();
    }
    const std::optional<ColourProfile> profile = ColourProfile::fromIcc(icc);
    return profile && profile->model() == ColourProfile::Model::Rgb ? *profile
                                                                    : ColourProfile::srgb();
}

// The picture made of the rows as they come, set up with the first whole row, so that a file
// of which nothing is whole costs nothing of the picture.
class BmpPicture final : public BmpRowSink {
  public:
    BmpPicture(const BmpHeaders& headers, QSize drawSize)
        : headers_(headers), drawSize_(drawSize) {}

    void row(const QRgb* pixels) override {
        picture().addRows(reinterpret_cast<const uchar*>(pixels), 0, 1);
    }
    void repeatedRow(const QRgb* pixels, int count) override {
        picture().addRepeatedRow(reinterpret_cast<const uchar*>(pixels), count);
    }

    // The rows the file does not hold, in mid grey, and the finished picture. Throws
    // PictureLoadError when no row came.
    Picture finish(const ColourProfile& source, const ColourProfile& display) {
        if (!picture_) {
            throw PictureLoadError("BMP: the file holds no whole row");
        }
        if (const int missing = picture_->rowsMissing(); missing > 0) {
            const std::vector<QRgb> grey(static_cast<std::size_t>(headers_.size.width()),
                                         MissingRowPixel);
            picture_->addRepeatedRow(reinterpret_cast<const uchar*>(grey.data()), missing);
        }
        return picture_->finish(source, display);
    }

    StreamedPicture& picture() {
        if (!picture_) {
            picture_.emplace(headers_.size, drawSize_,
                             headers_.topDown ? StreamedPicture::RowOrder::TopFirst
                                              : StreamedPicture::RowOrder::BottomFirst,
                             headers_.hasAlpha ? StreamedPicture::PixelFormat::Premultiplied
                                               : StreamedPicture::PixelFormat::Opaque);
        }
        return *picture_;
    }

  private:
    const BmpHeaders& headers_;
    QSize drawSize_;
    std::optional<StreamedPicture> picture_;
};

// The uncompressed rows the file holds, read a band at a time and converted straight into the
// picture's rows.
void readPlainRows(int fd, std::uint64_t fileSize, const BmpHeaders& headers, BmpPicture& out) {
    const std::uint64_t rowBytes = headers.rowBytes();
    const std::uint64_t available =
        fileSize > headers.pixelOffset ? fileSize - headers.pixelOffset : 0;
    const auto held = static_cast<int>(std::min<std::uint64_t>(
        available / rowBytes, static_cast<unsigned>(headers.size.height())));
    if (held == 0) {
        return;
    }
    const auto bandRows = static_cast<int>(
        std::clamp<std::uint64_t>(BandBytes / rowBytes, 1, static_cast<unsigned>(held)));
    const auto stored = makeUninitialisedArray<uchar>(rowBytes * bandRows);
    const BmpPixels convert(headers);
    FileBytes bytes(fd, headers.pixelOffset);
    StreamedPicture& picture = out.picture();
    for (int done = 0; done < held;) {
        const int wanted = std::min({bandRows, held - done, picture.nextRoom()});
        // A file that shrinks while it is read ends where it ends.
        const auto got = static_cast<int>(bytes.read(stored.get(), rowBytes * wanted) / rowBytes);
        uchar* const to = picture.nextRows();
        for (int k = 0; k < got; ++k) {
            convert.convertRow(stored.get() + rowBytes * k,
                               reinterpret_cast<QRgb*>(to + k * picture.nextStride()));
        }
        picture.rowsWritten(got);
        done += got;
        if (got < wanted) {
            return;
        }
    }
}

} // namespace

Picture decodeBmp(int fd, const DrawSizeFor& drawSize, const ColourProfile& display) {
    const std::uint64_t fileSize = sizeOf(fd);
    const BmpHeaders headers = readBmpHeaders(fd, fileSize);
    BmpPicture out(headers, drawSize(headers.size));
    if (headers.coding == BmpHeaders::Coding::Plain) {
        readPlainRows(fd, fileSize, headers, out);
    } else {
        if (headers.size.width() > MaxRunLengthWidth) {
            throw PictureLoadError("BMP: a run-length encoded picture wider than any real one");
        }
        FileBytes bytes(fd, headers.pixelOffset);
        decodeRunLengths(bytes, headers, out);
    }
    return out.finish(embeddedProfile(fd, headers), display);
}

} // namespace host
