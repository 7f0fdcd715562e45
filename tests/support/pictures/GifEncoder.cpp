// GIF files through giflib (Qt reads GIF but writes none).
#include "tests/support/pictures/PictureFiles.h"

#include "tests/support/pictures/GifRuns.h"

#include <gif_lib.h>

#include <QHash>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

namespace testsupport {

namespace {

// The frames' own colours when there are at most 256 of them, else the 6x7x6 colour cube.
class Palette {
  public:
    // Collects colours until a 257th turns up, then switches to the cube and stops scanning. Rows
    // are read as QRgb, so the frames must already be in a 32-bit format; encodeGif converts them.
    explicit Palette(const std::vector<QImage>& frames) {
        for (const QImage& frame : frames) {
            for (int y = 0; y < frame.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
                for (int x = 0; x < frame.width(); ++x) {
                    if (!exact_.contains(row[x]) && !addExact(row[x])) {
                        useCube();
                        return;
                    }
                }
            }
        }
    }

    const QList<QRgb>& colours() const { return colours_; }

    // Nearest to `colour`: the cube's levels are evenly spaced, so rounding each channel on its
    // own finds it (Qt's nearest-colour conversion would search the whole table per colour).
    GifPixelType indexOf(QRgb colour) const {
        // A colour that was not in the constructor's frames would get index 0 here, so look up
        // only pixels of those frames.
        if (!cube_) {
            return exact_.value(colour);
        }
        // Red 200 gives (200 * 5 + 127) / 255 = 4, the level 4 * 255 / 5 = 204.
        const int r = (qRed(colour) * 5 + 127) / 255;
        const int g = (qGreen(colour) * 6 + 127) / 255;
        const int b = (qBlue(colour) * 5 + 127) / 255;
        // Must match the loop nesting in useCube, with blue fastest: white is (5 * 7 + 6) * 6 + 5
        // = 251, the last of the 252 entries.
        return static_cast<GifPixelType>((r * 7 + g) * 6 + b);
    }

  private:
    bool addExact(QRgb colour) {
        // With 256 entries the last index is 255, the most a GifPixelType holds.
        if (colours_.size() == 256) {
            return false;
        }
        exact_.insert(colour, static_cast<GifPixelType>(colours_.size()));
        colours_.push_back(colour);
        return true;
    }

    // Drops the exact colours gathered so far, since the cube's indexes count from the start of
    // `colours_`.
    void useCube() {
        cube_ = true;
        exact_.clear();
        colours_.clear();
        for (int r = 0; r < 6; ++r) {
            for (int g = 0; g < 7; ++g) {
                for (int b = 0; b < 6; ++b) {
                    colours_.push_back(qRgb(r * 255 / 5, g * 255 / 6, b * 255 / 5));
                }
            }
        }
    }

    QList<QRgb> colours_;
    QHash<QRgb, GifPixelType> exact_;
    bool cube_ = false;
};

// giflib's colour map: the palette padded with black to the next power of two (at least 2).
using ColourMap = std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)>;

// GifMakeMapObject refuses sizes that are not powers of two. The cube's 252 colours get a map of
// 256; an empty palette gets two black entries.
ColourMap colourMapOf(const QList<QRgb>& palette) {
    int size = 2;
    while (size < palette.size()) {
        size *= 2;
    }
    ColourMap map(GifMakeMapObject(size, nullptr), &GifFreeMapObject);
    if (!map) {
        throw std::bad_alloc();
    }
    for (int i = 0; i < size; ++i) {
        const QRgb colour = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        map->Colors[i] = {static_cast<GifByteType>(qRed(colour)),
                          static_cast<GifByteType>(qGreen(colour)),
                          static_cast<GifByteType>(qBlue(colour))};
    }
    return map;
}

// The write callback for giflib, which takes a returned count other than `length` as a failed
// write. `UserData` is the string handed to EGifOpen.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return length;
}

// A giflib writer into a string; closing it writes the trailer.
class GifWriter {
  public:
    // giflib keeps the address of `out` and writes through it until closing, so the string must
    // outlive the writer.
    explicit GifWriter(std::string& out) {
        int error = 0;
        gif_ = EGifOpen(&out, &appendBytes, &error);
        if (gif_ == nullptr) {
            throw std::runtime_error(std::string("giflib: ") + GifErrorString(error));
        }
        // giflib writes "GIF87a" unless told otherwise, and 87a has no extensions.
        EGifSetGifVersion(gif_, true);
    }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;
    ~GifWriter() {
        // Reached with an open handle only when close() was not called, as after an exception;
        // errors are dropped because a destructor must not throw.
        if (gif_ != nullptr) {
            EGifCloseFile(gif_, nullptr);
        }
    }

    GifFileType* get() const { return gif_; }

    void close() {
        int error = 0;
        // The member is cleared before the result is looked at, so a throw below cannot make the
        // destructor close the handle a second time.
        const int result = EGifCloseFile(std::exchange(gif_, nullptr), &error);
        if (result != GIF_OK) {
            throw std::runtime_error(std::string("giflib: ") + GifErrorString(error));
        }
    }

    // Throws giflib's own message when `result` is its failure.
    void check(int result) const {
        if (result != GIF_OK) {
            throw std::runtime_error(std::string("giflib: ") + GifErrorString(gif_->Error));
        }
    }

  private:
    GifFileType* gif_ = nullptr;
};

void putLoopForever(const GifWriter& writer) {
    static const GifByteType Netscape[] = "NETSCAPE2.0";
    // Sub-block number 1, then the repeat count in two bytes, where 0 means without end.
    static const GifByteType LoopForever[] = {1, 0, 0};
    writer.check(EGifPutExtensionLeader(writer.get(), APPLICATION_EXT_FUNC_CODE));
    writer.check(EGifPutExtensionBlock(writer.get(), 11, Netscape));
    writer.check(EGifPutExtensionBlock(writer.get(), 3, LoopForever));
    writer.check(EGifPutExtensionTrailer(writer.get()));
}

void putFrame(const GifWriter& writer, const QImage& frame, const Palette& palette,
              const GifOptions& options) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT; // keep the frame when the next comes
    control.DelayTime = options.delayCentiseconds;
    control.TransparentColor = options.transparentIndex.value_or(NO_TRANSPARENT_COLOR);
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    writer.check(
        EGifPutExtension(writer.get(), GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension));
    writer.check(EGifPutImageDesc(writer.get(), options.frameOffset.x(), options.frameOffset.y(),
                                  frame.width(), frame.height(), options.interlaced, nullptr));
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width()));
    for (const int y : gifStoredRowOrder(frame.height(), options.interlaced)) {
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        std::transform(row, row + frame.width(), line.begin(),
                       [&palette](QRgb colour) { return palette.indexOf(colour); });
        writer.check(EGifPutLine(writer.get(), line.data(), frame.width()));
    }
}

} // namespace

std::string encodeGif(const std::vector<QImage>& sourceFrames, const GifOptions& options) {
    if (sourceFrames.empty() && !options.screen) {
        throw std::invalid_argument("a GIF without frames needs a screen size");
    }
    std::vector<QImage> frames;
    for (const QImage& frame : sourceFrames) {
        // All sizes are compared with the first frame's; the null test also catches a list whose
        // first frame is itself null.
        if (frame.size() != sourceFrames.front().size() || frame.isNull()) {
            throw std::invalid_argument("GIF frames must share one size");
        }
        frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
    }
    // One palette serves all frames, so a GIF whose frames have over 256 colours between them uses
    // the cube even if each has few.
    const Palette palette(frames);
    const ColourMap colourMap = colourMapOf(palette.colours());
    const QSize screen = options.screen.value_or(frames.empty() ? QSize() : frames.front().size());

    std::string out;
    // Declared after `out` so that it is destroyed first: if a step throws, its destructor still
    // writes into a living string.
    GifWriter writer(out);
    writer.check(EGifPutScreenDesc(writer.get(), screen.width(), screen.height(), 8,
                                   options.backgroundIndex, colourMap.get()));
    // The loop extension belongs to the whole animation and goes before the first frame; a single
    // picture needs none.
    if (frames.size() > 1) {
        putLoopForever(writer);
    }
    for (const QImage& frame : frames) {
        putFrame(writer, frame, palette, options);
    }
    // Closing writes the trailer, so it must come before `out` is returned; leaving it to the
    // destructor would also hide a failure.
    writer.close();
    return out;
}

std::string encodeGif(const std::vector<QImage>& frames, int delayCentiseconds) {
    GifOptions options;
    options.delayCentiseconds = delayCentiseconds;
    return encodeGif(frames, options);
}

} // namespace testsupport
