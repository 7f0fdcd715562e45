#include "host/picture/gif/GifDecoder.h"
#include "host/picture/UninitialisedArray.h"

#include "host/picture/FileBytes.h"
#include "host/picture/PictureLimits.h"
#include "host/picture/StreamedPicture.h"
#include "host/picture/gif/GifScreen.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace host {

namespace {

// The file as giflib reads it. giflib takes a frame's data a block of up to 255 bytes at a time
// and drops a block the file cuts short; so once the frame's data begins, a block's length is
// given as what the file still holds of it, and where the file ends, as 0, the mark that ends
// the data. giflib then decodes every whole code the file holds and no more, and a file cut
// right after its last pixels still gives its last row. Before the data, a cut stays a cut.
class GifInput {
  public:
    GifInput(int fd, std::uint64_t fileSize) : bytes_(fd, 0), fileSize_(fileSize) {}

    // From now on giflib reads the frame's data blocks: a length byte, then that many bytes.
    void dataBlocksFollow() { inData_ = true; }

    static int read(GifFileType* gif, GifByteType* out, int count) {
        return static_cast<GifInput*>(gif->UserData)->read(out, count);
    }

  private:
    int read(GifByteType* out, int count) {
        auto got = static_cast<int>(bytes_.read(out, static_cast<std::size_t>(count)));
        if (!inData_) {
            return got;
        }
        if (lengthNext_ && count == 1) {
            if (got == 0) {
                out[0] = 0;
                got = 1;
            }
            const std::uint64_t held = fileSize_ - std::min(fileSize_, bytes_.position());
            out[0] = static_cast<GifByteType>(std::min<std::uint64_t>(out[0], held));
            lengthNext_ = out[0] == 0;
            return got;
        }
        lengthNext_ = true;
        return got;
    }

    FileBytes bytes_;
    std::uint64_t fileSize_;
    bool inData_ = false;
    bool lengthNext_ = true;
};

struct CloseGif {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using Gif = std::unique_ptr<GifFileType, CloseGif>;

[[noreturn]] void refuse(const std::string& why) {
    throw PictureLoadError("GIF: " + why);
}

// giflib's message for its error `code`.
[[noreturn]] void refuseWithError(int code) {
    const char* text = GifErrorString(code);
    refuse(text != nullptr ? text : "cannot decode the file");
}

[[noreturn]] void refuse(const GifFileType* gif) {
    refuseWithError(gif->Error);
}

// The size bits of the global colour map as the screen descriptor states them, also where there
// is no map (they still count for the colours of indexes, as in Qt's reader).
int globalSizeBits(int fd) {
    uchar flags = 0;
    FileBytes bytes(fd, 10);
    return bytes.read(&flags, 1) == 1 ? flags & 7 : 0;
}

// Reads up to the first frame's descriptor; the transparent index that a graphic control block
// before it gives, or -1.
int readToFirstFrame(GifFileType* gif) {
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) {
            refuse(gif);
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) {
                refuse(gif);
            }
            return transparent;
        }
        if (type != EXTENSION_RECORD_TYPE) {
            refuse("the file has no picture");
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
            refuse(gif);
        }
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
            transparent = (block[1] & 1) != 0 ? block[4] : -1;
        }
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                refuse(gif);
            }
        }
    }
}

// The rows of the screen, made in order from the frame's rows as they come: the frame's pixels on
// the background, the rows above and below it in the background only, and the frame's rows the
// file does not hold in mid grey. Rows that come before the ones above them (an interlaced
// frame) are kept as indexes, a byte a pixel, until they are due, and no longer.
class ScreenRows {
  public:
    ScreenRows(const GifScreen& screen, QSize drawSize)
        : screen_(screen), drawSize_(drawSize),
          coveredFrom_(std::min(screen.frame.x(), screen.size.width())),
          coveredTo_(std::min(screen.frame.x() + screen.frame.width(), screen.size.width())),
          frameTop_(std::min(screen.frame.y(), screen.size.height())),
          frameEnd_(std::min(screen.frame.y() + screen.frame.height(), screen.size.height())),
          row_(static_cast<std::size_t>(screen.size.width())),
          held_(static_cast<std::size_t>(frameEnd_ - frameTop_)) {}

    // Frame row `frameRow` has come, `indexes` one per pixel of the frame's width.
    void arrived(int frameRow, const GifPixelType* indexes) {
        const int y = frameTop_ + frameRow;
        if (y >= frameEnd_) {
            return;
        }
        if (y == nextRow()) {
            backgroundRows(y);
            addFrameRow(indexes);
            addHeldRows();
            return;
        }
        const auto width = static_cast<std::size_t>(screen_.frame.width());
        auto& held = held_[static_cast<std::size_t>(frameRow)];
        held = makeUninitialisedArray<GifPixelType>(width);
        std::copy(indexes, indexes + width, held.get());
    }

    // Every row not yet made: the frame's rows that have come, mid grey for the others, and the
    // background below; then the picture.
    Picture finish(const ColourProfile& display) {
        backgroundRows(frameTop_);
        while (nextRow() < frameEnd_) {
            addHeldRows();
            int missing = nextRow();
            while (missing < frameEnd_ && !held_[static_cast<std::size_t>(missing - frameTop_)]) {
                ++missing;
            }
            if (missing > nextRow()) {
                composeAround(MissingRowPixel);
                picture().addRepeatedRow(rowBytes(), missing - nextRow());
            }
        }
        if (nextRow() < screen_.size.height()) {
            composeAround(screen_.background);
            picture().addRepeatedRow(rowBytes(), screen_.size.height() - nextRow());
        }
        return picture().finish(ColourProfile::srgb(), display);
    }

  private:
    int nextRow() const { return picture_ ? picture_->rowsAdded() : 0; }
    const uchar* rowBytes() const { return reinterpret_cast<const uchar*>(row_.data()); }

    // The background rows above the frame, if they are not made yet, up to `end`.
    void backgroundRows(int end) {
        if (nextRow() < std::min(end, frameTop_)) {
            composeAround(screen_.background);
            picture().addRepeatedRow(rowBytes(), std::min(end, frameTop_) - nextRow());
        }
    }

    // Made straight into the picture's next row.
    void addFrameRow(const GifPixelType* indexes) {
        StreamedPicture& out = picture();
        auto* const row = reinterpret_cast<QRgb*>(out.nextRows());
        std::fill(row, row + coveredFrom_, screen_.background);
        for (int x = coveredFrom_; x < coveredTo_; ++x) {
            row[x] = screen_.colours[indexes[x - screen_.frame.x()]];
        }
        std::fill(row + coveredTo_, row + screen_.size.width(), screen_.background);
        out.rowsWritten(1);
    }

    // The kept rows that are due now, in order.
    void addHeldRows() {
        while (nextRow() < frameEnd_) {
            auto& held = held_[static_cast<std::size_t>(nextRow() - frameTop_)];
            if (!held) {
                return;
            }
            addFrameRow(held.get());
            held.reset();
        }
    }

    // A row of `inside` where the frame lies and the background elsewhere.
    void composeAround(QRgb inside) {
        std::fill(row_.begin(), row_.begin() + coveredFrom_, screen_.background);
        std::fill(row_.begin() + coveredFrom_, row_.begin() + coveredTo_, inside);
        std::fill(row_.begin() + coveredTo_, row_.end(), screen_.background);
    }

    StreamedPicture& picture() {
        if (!picture_) {
            picture_.emplace(screen_.size, drawSize_, StreamedPicture::RowOrder::TopFirst,
                             screen_.transparent ? StreamedPicture::PixelFormat::Premultiplied
                                                 : StreamedPicture::PixelFormat::Opaque);
        }
        return *picture_;
    }

    const GifScreen& screen_;
    QSize drawSize_;
    // The columns and rows of the screen the frame covers.
    int coveredFrom_, coveredTo_, frameTop_, frameEnd_;
    std::vector<QRgb> row_;
    std::vector<std::unique_ptr<GifPixelType[]>> held_;
    std::optional<StreamedPicture> picture_;
};

// The frame's rows in the order the file stores them: top to bottom, or for an interlaced frame
// every eighth from the first, every eighth from the fifth, every fourth from the third and
// every second from the second.
struct Pass {
    int first;
    int step;
};
constexpr Pass Straight[] = {{0, 1}};
constexpr Pass Interlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

} // namespace

Picture decodeGif(int fd, const DrawSizeFor& drawSize, const ColourProfile& display) {
    struct stat status{};
    if (::fstat(fd, &status) != 0) {
        throw PictureLoadError("cannot examine the file");
    }
    GifInput input(fd, static_cast<std::uint64_t>(status.st_size));
    int error = 0;
    const Gif gif(DGifOpen(&input, &GifInput::read, &error));
    if (!gif) {
        refuseWithError(error);
    }
    const int transparent = readToFirstFrame(gif.get());
    input.dataBlocksFollow();
    const GifImageDesc& desc = gif->Image;
    const QRect frame(desc.Left, desc.Top, desc.Width, desc.Height);
    const GifScreen screen =
        gifScreen(QSize(gif->SWidth, gif->SHeight), frame, gif->SColorMap, globalSizeBits(fd),
                  gif->SBackGroundColor, desc.ColorMap, transparent);
    if (frame.isEmpty() || !fitsPictureLimit(screen.size)) {
        refuse("the picture claims an empty or too large size");
    }
    ScreenRows rows(screen, drawSize(screen.size));
    std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
    int whole = 0;
    for (const Pass& pass :
         desc.Interlace ? std::span<const Pass>(Interlaced) : std::span<const Pass>(Straight)) {
        for (int row = pass.first; row < desc.Height; row += pass.step) {
            if (DGifGetLine(gif.get(), line.data(), desc.Width) != GIF_OK) {
                if (whole == 0) {
                    refuse("the file holds no whole row");
                }
                return rows.finish(display);
            }
            ++whole;
            rows.arrived(row, line.data());
        }
    }
    return rows.finish(display);
}

} // namespace host
