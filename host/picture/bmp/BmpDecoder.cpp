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

// Rows read and converted at a time: enough that a read costs little per row, few enough that
// the band stays small. A row wider than this is read and handed on a piece at a time.
constexpr std::size_t BandBytes = std::size_t{1} << 20;
// The pixels of such a piece: a multiple of eight, so that every piece starts on a whole byte.
constexpr int PiecePixels = 1 << 16;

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

// The picture made of the rows as they come, set up with the first row that the data begins,
// so that a file with no pixels costs nothing of the picture. Run-length rows come as runs over
// palette entry 0.
class BmpPicture final : public BmpRowSink {
  public:
    BmpPicture(const BmpHeaders& headers, QSize drawSize)
        : headers_(headers), drawSize_(drawSize) {}

    QRgb* startRow() override {
        rowUnderWay_ = true;
        return picture().startRunRow(headers_.palette[0]);
    }
    void pixels(int x, const QRgb* pixels, int count) override {
        picture().addRunPixels(x, pixels, count);
    }
    void run(int x, QRgb colour, int count) override { picture().addRun(x, colour, count); }
    void endRow(long long runs) override {
        picture().finishRunRow(runs);
        rowUnderWay_ = false;
    }
    void dropRow() override {
        if (rowUnderWay_) {
            picture().dropRunRow();
            rowUnderWay_ = false;
        }
    }
    void rowsOfEntryZero(int count) override { picture().addRowsOf(headers_.palette[0], count); }

    // The rows the file does not hold, in mid grey, and the finished picture. Throws
    // PictureLoadError when no row came.
    Picture finish(const ColourProfile& source, const ColourProfile& display) {
        if (!picture_ || picture_->rowsAdded() == 0) {
            throw PictureLoadError("BMP: the file holds no whole row");
        }
        picture_->addRowsOf(MissingRowPixel, picture_->rowsMissing());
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
    bool rowUnderWay_ = false;
};

// `held` uncompressed rows too wide for a band, read and converted a piece at a time and handed
// on as runs; fewer where the file ends early.
void readPiecesOfRows(FileBytes& bytes, const BmpHeaders& headers, int held,
                      StreamedPicture& picture) {
    const int width = headers.size.width();
    const auto pieceBytes =
        static_cast<std::size_t>(PiecePixels) * static_cast<unsigned>(headers.bitsPerPixel) / 8;
    const auto stored = makeUninitialisedArray<uchar>(pieceBytes);
    const auto pixels = makeUninitialisedArray<QRgb>(PiecePixels);
    const BmpPixels convert(headers);
    for (int row = 0; row < held; ++row) {
        picture.startRunRow(0);
        long long runs = 0;
        std::uint64_t rowLeft = headers.rowBytes();
        for (int x = 0; x < width; x += PiecePixels) {
            const int count = std::min(PiecePixels, width - x);
            const std::size_t wanted =
                (static_cast<std::size_t>(count) * static_cast<unsigned>(headers.bitsPerPixel) +
                 7) /
                8;
            // A file that shrinks while it is read ends where it ends.
            if (bytes.read(stored.get(), wanted) != wanted) {
                picture.dropRunRow();
                return;
            }
            rowLeft -= wanted;
            convert.convertPixels(stored.get(), count, pixels.get());
            picture.addRunPixels(x, pixels.get(), count);
            runs += count;
        }
        // The padding to four bytes.
        uchar padding[4];
        if (bytes.read(padding, static_cast<std::size_t>(rowLeft)) != rowLeft) {
            picture.dropRunRow();
            return;
        }
        picture.finishRunRow(runs);
    }
}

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
    FileBytes bytes(fd, headers.pixelOffset);
    StreamedPicture& picture = out.picture();
    if (picture.rowsTooWideToHold()) {
        readPiecesOfRows(bytes, headers, held, picture);
        return;
    }
    const auto bandRows = static_cast<int>(
        std::clamp<std::uint64_t>(BandBytes / rowBytes, 1, static_cast<unsigned>(held)));
    const auto stored = makeUninitialisedArray<uchar>(rowBytes * bandRows);
    const BmpPixels convert(headers);
    for (int done = 0; done < held;) {
        const int wanted = std::min({bandRows, held - done, picture.nextRoom()});
        // A file that shrinks while it is read ends where it ends.
        const auto got = static_cast<int>(bytes.read(stored.get(), rowBytes * wanted) / rowBytes);
        uchar* const to = picture.nextRows();
        for (int k = 0; k < got; ++k) {
            convert.convertPixels(stored.get() + rowBytes * k, headers.size.width(),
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
        FileBytes bytes(fd, headers.pixelOffset);
        decodeRunLengths(bytes, headers, out);
    }
    return out.finish(embeddedProfile(fd, headers), display);
}

} // namespace host
