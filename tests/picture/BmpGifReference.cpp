/*
 * Decodes BMP and GIF bytes held in memory into the pictures that tests compare with. For a BMP,
 * Qt's reader does the work, unless a probe shows that it widens narrow channels differently; then
 * the source picture, widened as stored, takes its place. For a GIF, giflib unpacks the file and
 * the first frame is laid on its screen here. Both decoders return a null image on failure.
 */
#include "tests/picture/BmpGifReference.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <memory>

namespace picturetest {

namespace {

QImage drawable(QImage image) {
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

// Refers to the caller's string, which must outlive the decoding. `at` never passes the end, so
// the bytes left cannot wrap below zero.
struct Source {
    const std::string& bytes;
    std::size_t at = 0;
};

// Near the end it hands over fewer bytes than asked, and the count returned tells giflib so.
int readFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto& source = *static_cast<Source*>(gif->UserData);
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(count), source.bytes.size() - source.at);
    std::memcpy(out, source.bytes.data() + source.at, n);
    source.at += n;
    return static_cast<int>(n);
}

// The first readable control block decides, even if it names no transparent colour; the result is
// then negative.
int transparentIndexOf(const SavedImage& image) {
    for (int k = 0; k < image.ExtensionBlockCount; ++k) {
        const ExtensionBlock& block = image.ExtensionBlocks[k];
        GraphicsControlBlock control;
        if (block.Function == GRAPHICS_EXT_FUNC_CODE &&
            DGifExtensionToGCB(static_cast<std::size_t>(block.ByteCount), block.Bytes, &control) ==
                GIF_OK) {
            return control.TransparentColor;
        }
    }
    return NO_TRANSPARENT_COLOR;
}

// Whether Qt's reader shows five bits of 31 as 255.
bool qtWidensChannelsSoundly() {
    // Tried once per process, on a white pixel stored in 16 bits. It calls qtReaderDecode
    // directly, since bmpReference itself depends on this answer.
    static const bool sound = [] {
        QImage white(1, 1, QImage::Format_RGB32);
        white.fill(Qt::white);
        const std::string bytes = testsupport::encodeBmpVariant(white, {.bits = 16}).bytes;
        return qRed(qtReaderDecode(bytes, "bmp").pixel(0, 0)) == 255;
    }();
    return sound;
}

} // namespace

QImage qtReaderDecode(const std::string& bytes, const char* format) {
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage image;
    if (!reader.read(&image)) {
        return {};
    }
    return drawable(image);
}

QImage giflibDecode(const std::string& bytes) {
    Source source{bytes};
    int error = 0;
    // The frames and colour maps belong to this handle, so the pixels are copied into a QImage
    // before it closes.
    const std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(
        DGifOpen(&source, &readFromMemory, &error),
        [](GifFileType* g) { DGifCloseFile(g, nullptr); });
    if (!gif || DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1) {
        return {};
    }
    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& desc = frame.ImageDesc;
    // A frame's own colour map takes precedence over the screen's.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    const int transparent = transparentIndexOf(frame);
    const QSize screen(gif->SWidth > 0 ? gif->SWidth : desc.Left + desc.Width,
                       gif->SHeight > 0 ? gif->SHeight : desc.Top + desc.Height);
    QImage image(screen,
                 transparent >= 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const auto colour = [&](int index) -> QRgb {
        // Tested before the lookup, so the transparent index need not lie within the map.
        if (index == transparent) {
            return 0;
        }
        const GifColorType& c = map->Colors[index];
        return qRgb(c.Red, c.Green, c.Blue);
    };
    const bool smaller = desc.Left != 0 || desc.Top != 0 || desc.Width < screen.width() ||
                         desc.Height < screen.height();
    image.fill(smaller && transparent < 0 && gif->SColorMap != nullptr
                   ? colour(gif->SBackGroundColor)
                   : (transparent >= 0 ? 0u : qRgb(0, 0, 0)));
    // Clips the frame at the screen's edges: a 37x23 frame at 4,2 on a 30x20 screen shows 26
    // columns and 18 rows. The raster is still stepped by the full frame width.
    for (int y = 0; y < desc.Height && desc.Top + y < screen.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(desc.Top + y));
        for (int x = 0; x < desc.Width && desc.Left + x < screen.width(); ++x) {
            row[desc.Left + x] = colour(frame.RasterBits[y * desc.Width + x]);
        }
    }
    return image;
}

QImage bmpReference(const std::string& bytes, const testsupport::BmpVariant& variant,
                    const QImage& source) {
    // The probe runs only for variants that have channels to widen.
    if (testsupport::hasChannelsToWiden(variant) && !qtWidensChannelsSoundly()) {
        return testsupport::widenedAsStored(source, variant);
    }
    return qtReaderDecode(bytes, "bmp");
}

} // namespace picturetest
