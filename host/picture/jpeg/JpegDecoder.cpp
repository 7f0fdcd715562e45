#include "host/picture/jpeg/JpegDecoder.h"

#include "host/picture/DrawScaling.h"
#include "host/picture/PictureLimits.h"
#include "host/picture/jpeg/Exif.h"
#include "host/picture/jpeg/JpegScale.h"
#include "host/picture/jpeg/LibjpegDecompressor.h"
#include "host/picture/jpeg/Orientation.h"

#include <QSysInfo>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace host {

namespace {

// Four bytes per pixel in the memory order of QImage::Format_RGB32, the fourth set to 0xFF.
constexpr J_COLOR_SPACE Rgb32Order =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

struct DestroyDecompressor {
    void operator()(LibjpegDecompressor* d) const {
        destroyDecompressor(*d);
        delete d;
    }
};

// One decode of a JPEG file with libjpeg, its decompressor destroyed on every way out.
class JpegSession {
  public:
    explicit JpegSession(int fd) : d_(new LibjpegDecompressor()) {
        check(createDecompressor(*d_, fd));
    }

    void readHeader() {
        LibjpegDecompressor& d = *d_;
        bool dataFollows = false;
        check(runTrapped(d, [&d, &dataFollows] {
            jpeg_read_header(&d.cinfo, TRUE);
            dataFollows = imageDataFollows(d);
        }));
        if (!dataFollows) {
            throw PictureLoadError("the file ends before its picture data");
        }
    }

    QSize storedSize() const {
        return {static_cast<int>(d_->cinfo.image_width), static_cast<int>(d_->cinfo.image_height)};
    }

    int orientation() const { return d_->exifFound ? exifOrientation(d_->exif, d_->exifSize) : 1; }

    bool isCmyk() const {
        const J_COLOR_SPACE space = d_->cinfo.jpeg_color_space;
        return space == JCS_CMYK || space == JCS_YCCK;
    }

    // Sets up decoding at `numerator`/8 of the stored size and returns the decoded size.
    QSize prepareScale(int numerator, bool cheapest) {
        LibjpegDecompressor& d = *d_;
        const J_COLOR_SPACE output = isCmyk() ? JCS_CMYK : Rgb32Order;
        check(runTrapped(d, [&d, numerator, cheapest, output] {
            d.cinfo.scale_num = static_cast<unsigned>(numerator);
            d.cinfo.scale_denom = JpegScaleDenominator;
            d.cinfo.out_color_space = output;
            if (cheapest) {
                d.cinfo.dct_method = JDCT_IFAST;
                d.cinfo.do_fancy_upsampling = FALSE;
                d.cinfo.do_block_smoothing = FALSE;
            }
            jpeg_calc_output_dimensions(&d.cinfo);
        }));
        if (d.cinfo.output_components != 4) {
            throw PictureLoadError("unexpected JPEG output layout");
        }
        return {static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height)};
    }

    // Decodes every row into `image`, which has the size prepareScale returned. Rows beyond the
    // end of a cut-off file come out as libjpeg fills them.
    void decodeInto(QImage& image) {
        LibjpegDecompressor& d = *d_;
        uchar* const bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        const auto width = static_cast<JDIMENSION>(image.width());
        const auto height = static_cast<JDIMENSION>(image.height());
        check(runTrapped(d, [&d, bits, stride, width, height] {
            jpeg_start_decompress(&d.cinfo);
            if (d.cinfo.output_width != width || d.cinfo.output_height != height ||
                d.cinfo.output_components != 4) {
                failJpegStep(d, "unexpected output size");
            }
            constexpr JDIMENSION RowsPerCall = 4;
            JSAMPROW rows[RowsPerCall];
            while (d.cinfo.output_scanline < height) {
                const JDIMENSION first = d.cinfo.output_scanline;
                const JDIMENSION count = std::min(RowsPerCall, height - first);
                for (JDIMENSION k = 0; k < count; ++k) {
                    rows[k] = bits + static_cast<qsizetype>(first + k) * stride;
                }
                if (jpeg_read_scanlines(&d.cinfo, rows, count) == 0) {
                    failJpegStep(d, "no rows decoded");
                }
            }
        }));
    }

  private:
    void check(bool ran) const {
        if (!ran) {
            throw PictureLoadError(std::string("JPEG: ") + d_->message);
        }
    }

    std::unique_ptr<LibjpegDecompressor, DestroyDecompressor> d_;
};

// CMYK as Adobe's programs store it, every channel inverted (255 = no ink), to RGB32 in place.
// By hand, since libjpeg gives CMYK only as it is stored and this Qt has no CMYK format.
void invertedCmykToRgb(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            const unsigned c = pixel[0];
            const unsigned m = pixel[1];
            const unsigned yellow = pixel[2];
            const unsigned k = pixel[3];
            const QRgb rgb =
                qRgb(static_cast<int>((c * k + 127) / 255), static_cast<int>((m * k + 127) / 255),
                     static_cast<int>((yellow * k + 127) / 255));
            std::memcpy(pixel, &rgb, sizeof rgb);
        }
    }
}

} // namespace

Picture decodeJpeg(int fd, const DrawSizeFor& drawSize) {
    JpegSession session(fd);
    session.readHeader();
    const QSize stored = session.storedSize();
    if (stored.isEmpty()) {
        throw PictureLoadError("the picture has no pixels");
    }
    const int orientation = session.orientation();
    const QSize natural = orientedSize(stored, orientation);
    const QSize target = drawSize(natural);
    const QSize storedTarget = orientedSize(target, orientation);

    const QSize decodedSize =
        session.prepareScale(jpegScaleNumerator(stored, storedTarget), target.isEmpty());
    if (!fitsPictureLimit(decodedSize)) {
        throw PictureLoadError("the picture is too large");
    }
    QImage decoded(decodedSize, QImage::Format_RGB32);
    if (decoded.isNull()) {
        throw PictureLoadError("out of memory for the picture");
    }
    session.decodeInto(decoded);
    if (session.isCmyk()) {
        invertedCmykToRgb(decoded);
    }
    return {natural, scaledForDrawing(toUpright(decoded, orientation), target)};
}

} // namespace host
