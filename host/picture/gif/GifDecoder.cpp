#include "host/picture/gif/GifDecoder.h"

#include "host/picture/FileBytes.h"
#include "host/picture/gif/GifCodes.h"
#include "host/picture/gif/GifScreen.h"
#include "host/picture/gif/GifScreenRows.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>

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

// The frame's data blocks as giflib reads them, from the first to the empty block that ends
// them; none after it.
class FrameData {
  public:
    explicit FrameData(GifFileType* gif) : gif_(gif) {
        if (DGifGetCode(gif, &minCodeSize_, &first_) != GIF_OK) {
            first_ = nullptr;
        }
    }

    int minCodeSize() const { return minCodeSize_; }

    std::span<const uchar> next() {
        GifByteType* block = nullptr;
        if (!started_) {
            started_ = true;
            block = first_;
        } else if (!ended_ && DGifGetCodeNext(gif_, &block) != GIF_OK) {
            block = nullptr;
        }
        if (block == nullptr) {
            ended_ = true;
            return {};
        }
        return {block + 1, block[0]};
    }

  private:
    GifFileType* gif_;
    int minCodeSize_ = 0;
    GifByteType* first_ = nullptr;
    bool started_ = false;
    bool ended_ = false;
};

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
    if (frame.isEmpty()) {
        refuse("the picture claims an empty size");
    }
    FrameData data(gif.get());
    GifCodes codes(data.minCodeSize(), [&data] { return data.next(); });
    return decodeScreenRows(screen, desc.Interlace, codes, drawSize(screen.size), display);
}

} // namespace host
