#include "host/picture/JpegDecoder.h"

#include "host/picture/DrawScaling.h"
#include "host/picture/ExifOrientation.h"
#include "host/picture/JpegErrorTrap.h"
#include "host/picture/JpegExifSegment.h"
#include "host/picture/JpegFileSource.h"
#include "host/picture/JpegScale.h"
#include "host/picture/JpegScanLimit.h"
#include "host/picture/Orientation.h"
#include "host/picture/PictureLimits.h"

#include <QSysInfo>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace host {

namespace {

// libjpeg's working memory (coefficient buffers of progressive files above all) is capped like
// the pixels: without a cap a huge progressive file would allocate gigabytes.
constexpr long MaxJpegWorkingMemory = MaxPictureBytes;

// Four bytes per pixel in the memory order of QImage::Format_RGB32, the fourth set to 0xFF.
constexpr J_COLOR_SPACE Rgb32Order =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Everything libjpeg works with during one decode. Plain data only, so that an error's jump may
// leave any of the steps that use it.
struct JpegState {
    jpeg_decompress_struct cinfo;
    JpegErrorTrap trap;
    JpegFileSource source;
    JpegExifSegment exif;
    JpegScanLimit scans;
};

struct DestroyJpegState {
    void operator()(JpegState* state) const {
        // Safe on a decompressor that was never created or failed half-way.
        jpeg_destroy_decompress(&state->cinfo);
        delete state;
    }
};

// One libjpeg decompressor, destroyed on every way out.
class JpegSession {
  public:
    explicit JpegSession(int fd) : state_(new JpegState()) {
        JpegState& s = *state_;
        installErrorTrap(s.cinfo, s.trap);
        check(runTrapped(s.trap, [&s, fd] {
            jpeg_CreateDecompress(&s.cinfo, JPEG_LIB_VERSION, sizeof s.cinfo);
            s.cinfo.mem->max_memory_to_use = MaxJpegWorkingMemory;
            readJpegFrom(s.cinfo, s.source, fd);
            keepExifSegment(s.cinfo, s.exif);
            limitScans(s.cinfo, s.scans);
        }));
    }

    jpeg_decompress_struct& cinfo() { return state_->cinfo; }

    void readHeader() {
        JpegState& s = *state_;
        bool dataFollows = false;
        check(runTrapped(s.trap, [&s, &dataFollows] {
            jpeg_read_header(&s.cinfo, TRUE);
            dataFollows = imageDataFollows(s.cinfo);
        }));
        if (!dataFollows) {
            throw PictureLoadError("the file ends before its picture data");
        }
    }

    int orientation() const {
        const JpegExifSegment& exif = state_->exif;
        return exif.found ? exifOrientation(exif.tiff, exif.size) : 1;
    }

    bool isCmyk() const {
        const J_COLOR_SPACE space = state_->cinfo.jpeg_color_space;
        return space == JCS_CMYK || space == JCS_YCCK;
    }

    // Sets up decoding at `numerator`/8 of the stored size and returns the decoded size.
    QSize prepareScale(int numerator, bool cheapest) {
        JpegState& s = *state_;
        const J_COLOR_SPACE output = isCmyk() ? JCS_CMYK : Rgb32Order;
        check(runTrapped(s.trap, [&s, numerator, cheapest, output] {
            s.cinfo.scale_num = static_cast<unsigned>(numerator);
            s.cinfo.scale_denom = JpegScaleDenominator;
            s.cinfo.out_color_space = output;
            if (cheapest) {
                s.cinfo.dct_method = JDCT_IFAST;
                s.cinfo.do_fancy_upsampling = FALSE;
                s.cinfo.do_block_smoothing = FALSE;
            }
            jpeg_calc_output_dimensions(&s.cinfo);
        }));
        if (s.cinfo.output_components != 4) {
            throw PictureLoadError("unexpected JPEG output layout");
        }
        return {static_cast<int>(s.cinfo.output_width), static_cast<int>(s.cinfo.output_height)};
    }

    // Decodes every row into `image`, which has the size prepareScale returned. Rows beyond the
    // end of a cut-off file come out as libjpeg fills them.
    void decodeInto(QImage& image) {
        JpegState& s = *state_;
        uchar* const bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        const auto width = static_cast<JDIMENSION>(image.width());
        const auto height = static_cast<JDIMENSION>(image.height());
        check(runTrapped(s.trap, [&s, bits, stride, width, height] {
            jpeg_start_decompress(&s.cinfo);
            if (s.cinfo.output_width != width || s.cinfo.output_height != height ||
                s.cinfo.output_components != 4) {
                failJpegStep(reinterpret_cast<j_common_ptr>(&s.cinfo), "unexpected output size");
            }
            constexpr JDIMENSION RowsPerCall = 4;
            JSAMPROW rows[RowsPerCall];
            while (s.cinfo.output_scanline < height) {
                const JDIMENSION first = s.cinfo.output_scanline;
                const JDIMENSION count = std::min(RowsPerCall, height - first);
                for (JDIMENSION k = 0; k < count; ++k) {
                    rows[k] = bits + static_cast<qsizetype>(first + k) * stride;
                }
                if (jpeg_read_scanlines(&s.cinfo, rows, count) == 0) {
                    failJpegStep(reinterpret_cast<j_common_ptr>(&s.cinfo), "no rows decoded");
                }
            }
        }));
    }

  private:
    void check(bool ran) const {
        if (!ran) {
            throw PictureLoadError(std::string("JPEG: ") + state_->trap.message);
        }
    }

    std::unique_ptr<JpegState, DestroyJpegState> state_;
};

// CMYK as Adobe's programs store it, every channel inverted (255 = no ink), to RGB32 in place.
void invertedCmykToRgb(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            const unsigned c = pixel[0], m = pixel[1], yellow = pixel[2], k = pixel[3];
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
    const jpeg_decompress_struct& cinfo = session.cinfo();
    const QSize stored(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
    if (stored.isEmpty()) {
        throw PictureLoadError("the picture has no pixels");
    }
    const int orientation = session.orientation();
    const QSize natural = uprightSize(stored, orientation);
    const QSize target = drawSize(natural);
    const QSize storedTarget = swapsAxes(orientation) ? target.transposed() : target;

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
