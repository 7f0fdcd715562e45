#include "host/picture/jpeg/JpegDecoder.h"

#include "host/colour/BackgroundConversion.h"
#include "host/colour/TransformCache.h"
#include "host/picture/DrawScaling.h"
#include "host/picture/PictureLimits.h"
#include "host/picture/RowReducer.h"
#include "host/picture/jpeg/Exif.h"
#include "host/picture/jpeg/JpegScale.h"
#include "host/picture/jpeg/LibjpegDecompressor.h"
#include "host/picture/jpeg/Orientation.h"

#include <QFuture>
#include <QSysInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

namespace {

// Four bytes per pixel in the memory order of QImage::Format_RGB32, the fourth set to 0xFF.
constexpr J_COLOR_SPACE Rgb32Order =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Rows asked of libjpeg at a time.
constexpr int RowsPerBand = 4;

struct DestroyDecompressor {
    void operator()(LibjpegDecompressor* d) const {
        destroyDecompressor(*d);
        delete d;
    }
};

// Where decoded rows go: rows y to y + count - 1 are written at rowsAt(y), `stride` bytes apart,
// and handed on with filled() once libjpeg has written them.
class DecodedRows {
  public:
    virtual ~DecodedRows() = default;
    virtual uchar* rowsAt(int y) = 0;
    virtual qsizetype stride() const = 0;
    // How many rows from y on may be written at rowsAt(y) at once.
    virtual int roomAt(int y) const = 0;
    virtual void filled(int y, int count) = 0;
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

    // The profile of the decoded pixels' colours: the embedded one; Adobe RGB (1998) where,
    // without one, the EXIF block says so, as cameras write it; else sRGB. Nothing where the
    // embedded profile cannot be used (broken, or for other pixels than the file's): then the
    // picture is shown as it is.
    std::optional<ColourProfile> sourceProfile() const {
        if (const auto icc = embeddedIccProfile(*d_)) {
            std::optional<ColourProfile> profile = ColourProfile::fromIcc(*icc);
            if (profile && describesDecodedPixels(profile->model())) {
                return profile;
            }
            return std::nullopt;
        }
        if (d_->iccBroken) {
            return std::nullopt;
        }
        if (d_->exifFound && exifSaysAdobeRgb(d_->exif, d_->exifSize) && !isCmyk()) {
            return ColourProfile::adobeRgb1998();
        }
        return ColourProfile::srgb();
    }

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

    // Decodes every row, top to bottom, into `rows`. Where a single-scan Huffman-coded file's
    // data ends early, libjpeg decodes on only until the rows it gives are its mid grey, which
    // the rest of the rows are filled with: it would give nothing else there, from blocks it
    // invents.
    // A file of several scans (progressive) is read whole into libjpeg's coefficients first, as
    // it must be. Throws PictureLoadError when nothing of the picture is in the file: its data
    // ends in the first row of blocks, or before the first scan is complete.
    void decodeInto(DecodedRows& rows) {
        LibjpegDecompressor& d = *d_;
        bool multipleScans = false;
        check(runTrapped(d, [&d, &multipleScans] {
            multipleScans = jpeg_has_multiple_scans(&d.cinfo) != 0;
            jpeg_start_decompress(&d.cinfo);
        }));
        if (d.cinfo.output_components != 4) {
            throw PictureLoadError("unexpected JPEG output layout");
        }
        if (multipleScans && endsInFirstScan()) {
            throw PictureLoadError("the file ends within its first scan");
        }
        const auto height = static_cast<int>(d.cinfo.output_height);
        const bool stopsAtDataEnd = !multipleScans && !d.cinfo.arith_code;
        while (static_cast<int>(d.cinfo.output_scanline) < height) {
            const int y = static_cast<int>(d.cinfo.output_scanline);
            if (stopsAtDataEnd && d.dataEnded && y >= rowsWithData()) {
                break;
            }
            const JDIMENSION rowBefore = d.cinfo.input_iMCU_row;
            const int count = std::min({RowsPerBand, rows.roomAt(y), height - y});
            uchar* const first = rows.rowsAt(y);
            const qsizetype stride = rows.stride();
            JDIMENSION got = 0;
            check(runTrapped(d, [&d, first, stride, count, &got] {
                JSAMPROW pointers[RowsPerBand];
                for (int k = 0; k < count; ++k) {
                    pointers[k] = first + k * stride;
                }
                got = jpeg_read_scanlines(&d.cinfo, pointers, static_cast<JDIMENSION>(count));
            }));
            if (got == 0) {
                throw PictureLoadError("no rows decoded");
            }
            if (!multipleScans && d.cinfo.arith_code) {
                noteArithmeticDataEnd(rowBefore);
            }
            if (!multipleScans && d.dataEnded && d.dataEndRow == 0) {
                throw PictureLoadError("the file ends within its first row of blocks");
            }
            rows.filled(y, static_cast<int>(got));
        }
        const std::array<uchar, 4> grey = emptyBlockPixel();
        for (int y = static_cast<int>(d.cinfo.output_scanline); y < height;) {
            const int count = std::min({RowsPerBand, rows.roomAt(y), height - y});
            for (int k = 0; k < count; ++k) {
                uchar* pixel = rows.rowsAt(y) + k * rows.stride();
                for (JDIMENSION x = 0; x < d.cinfo.output_width; ++x, pixel += 4) {
                    std::memcpy(pixel, grey.data(), grey.size());
                }
            }
            rows.filled(y, count);
            y += count;
        }
    }

  private:
    // Whether a profile of `model` describes the pixels as libjpeg decodes them: RGB32 from a
    // colour file (an RGB profile), RGB32 with equal channels from a grey one (a Gray or an RGB
    // profile), inverted CMYK from a CMYK one.
    bool describesDecodedPixels(ColourProfile::Model model) const {
        if (isCmyk()) {
            return model == ColourProfile::Model::Cmyk;
        }
        if (d_->cinfo.jpeg_color_space == JCS_GRAYSCALE) {
            return model != ColourProfile::Model::Cmyk;
        }
        return model == ColourProfile::Model::Rgb;
    }

    // The Huffman decoder says where its data ran out; the arithmetic decoder says nothing, but
    // keeps the marker it met in place of data. Met in the rows just decoded, it is taken for
    // met in the first of them: a file is refused only when even that is its first row. The
    // rows after it are libjpeg's own, since its arithmetic decoder makes up more than grey.
    void noteArithmeticDataEnd(JDIMENSION rowBefore) {
        LibjpegDecompressor& d = *d_;
        const int marker = d.cinfo.unread_marker;
        if (d.dataEnded || marker == 0 || (marker >= JPEG_RST0 && marker < JPEG_RST0 + 8)) {
            return;
        }
        d.dataEnded = true;
        d.dataEndRow = rowBefore;
        d.dataEndScan = d.cinfo.input_scan_number;
        d.dataEndMarker = marker;
    }

    // What libjpeg gives for a block without data, in the output's colour space: every
    // component 128, converted as libjpeg converts it (YCCK's colours come out inverted, 127).
    std::array<uchar, 4> emptyBlockPixel() const {
        switch (d_->cinfo.jpeg_color_space) {
        case JCS_CMYK:
            return {128, 128, 128, 128};
        case JCS_YCCK:
            return {127, 127, 127, 128};
        default: {
            std::array<uchar, 4> pixel{};
            const QRgb grey = qRgb(128, 128, 128);
            std::memcpy(pixel.data(), &grey, sizeof grey);
            return pixel;
        }
        }
    }

    // Whether a file of several scans ended before its first scan was whole.
    bool endsInFirstScan() const {
        const LibjpegDecompressor& d = *d_;
        if (d.cinfo.arith_code) {
            return d.atEnd && d.fileEndScan == 1 && d.fileEndRow < d.cinfo.total_iMCU_rows;
        }
        return d.dataEnded && d.dataEndScan <= 1 && d.dataEndMarker == JPEG_EOI;
    }

    // The rows libjpeg decodes of a single-scan file whose data ended early: the row of blocks
    // in which it ended, and the next one, whose top rows its upsampling still blends with the
    // last decoded blocks. Every row after them is plain mid grey.
    int rowsWithData() const {
        const jpeg_decompress_struct& c = d_->cinfo;
        const auto rowsPerBlockRow =
            static_cast<JDIMENSION>(c.max_v_samp_factor * c.min_DCT_scaled_size);
        return static_cast<int>(
            std::min<JDIMENSION>(c.output_height, (d_->dataEndRow + 2) * rowsPerBlockRow));
    }

    void check(bool ran) const {
        if (!ran) {
            throw PictureLoadError(std::string("JPEG: ") + d_->message);
        }
    }

    std::unique_ptr<LibjpegDecompressor, DestroyDecompressor> d_;
};

// CMYK as Adobe's programs store it, every channel inverted (255 = no ink), to RGB32 in place.
// By hand, since libjpeg gives CMYK only as it is stored and this Qt has no CMYK format.
void invertedCmykToRgb(uchar* first, qsizetype stride, int width, int count) {
    for (int y = 0; y < count; ++y) {
        uchar* pixel = first + y * stride;
        for (int x = 0; x < width; ++x, pixel += 4) {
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

// The decoded rows as they come from libjpeg made RGB32.
class RowConversion {
  public:
    RowConversion(bool cmyk, int width) : cmyk_(cmyk), width_(width) {}
    void operator()(uchar* first, qsizetype stride, int count) const {
        if (cmyk_) {
            invertedCmykToRgb(first, stride, width_, count);
        }
    }

  private:
    bool cmyk_;
    int width_;
};

// Rows decoded straight into the whole picture at its decoded size, their colours converted on
// other threads while the next ones are decoded.
class WholeImage final : public DecodedRows {
  public:
    WholeImage(QSize size, RowConversion convert,
               const std::shared_ptr<const ColourTransform>& transform)
        : image_(size, QImage::Format_RGB32), convert_(convert) {
        if (image_.isNull()) {
            throw PictureLoadError("out of memory for the picture");
        }
        if (transform) {
            colours_.emplace(transform, image_.bits(), image_.bytesPerLine(), image_.width());
        }
    }
    uchar* rowsAt(int y) override { return image_.scanLine(y); }
    qsizetype stride() const override { return image_.bytesPerLine(); }
    int roomAt(int /*y*/) const override { return RowsPerBand; }
    void filled(int y, int count) override {
        convert_(image_.scanLine(y), stride(), count);
        if (colours_) {
            colours_->rowsDecoded(y + count);
        }
    }
    QImage take() {
        if (colours_) {
            colours_->finish();
            colours_.reset();
        }
        return std::move(image_);
    }

  private:
    QImage image_;
    RowConversion convert_;
    // Declared after the image, so that it ends, waiting for its work, before the image goes.
    std::optional<BackgroundConversion> colours_;
};

// Rows decoded a band at a time and reduced to the draw size as they come, so that the picture
// at its decoded size is never held. A band is reduced on another thread while libjpeg decodes
// the next one into a second band, so that reducing adds little to the time decoding takes.
class ReducedWhileDecoded final : public DecodedRows {
  public:
    // With a `transform`, the reduced rows' colours are converted on other threads as soon as
    // they are finished, while the next ones are decoded.
    ReducedWhileDecoded(QSize decoded, QSize target, RowConversion convert,
                        const std::shared_ptr<const ColourTransform>& transform)
        : reducer_(decoded, target), height_(decoded.height()),
          stride_(static_cast<qsizetype>(decoded.width()) * 4), convert_(convert) {
        // Not cleared: every row is written before it is read, and a band's memory is touched
        // only as far as rows come (a file that ends at once costs none of it).
        for (std::unique_ptr<uchar[]>& band : bands_) {
            band = std::make_unique_for_overwrite<uchar[]>(static_cast<std::size_t>(stride_) *
                                                           BandRows);
        }
        if (transform) {
            colours_.emplace(transform, reducer_.resultBits(), reducer_.resultStride(),
                             target.width());
        }
    }
    ~ReducedWhileDecoded() override {
        // Given up half-way: the band under way still reads the buffers.
        if (reducing_.isValid()) {
            reducing_.waitForFinished();
        }
    }
    ReducedWhileDecoded(const ReducedWhileDecoded&) = delete;
    ReducedWhileDecoded& operator=(const ReducedWhileDecoded&) = delete;

    uchar* rowsAt(int y) override { return bands_[current_].get() + (y - bandStart_) * stride_; }
    qsizetype stride() const override { return stride_; }
    int roomAt(int y) const override { return BandRows - (y - bandStart_); }
    void filled(int y, int count) override {
        const int end = y + count;
        if (end - bandStart_ == BandRows || end == height_) {
            handOff(end - bandStart_);
        }
    }
    QImage take() {
        finishReducing();
        if (colours_) {
            colours_->finish();
            colours_.reset();
        }
        return reducer_.takeImage();
    }

  private:
    // Rows per band: enough that handing a band to another thread costs nothing worth noting.
    static constexpr int BandRows = 64;

    // Reduces the `count` rows of the band just decoded, on another thread, and decodes on into
    // the other band.
    void handOff(int count) {
        finishReducing();
        uchar* const band = bands_[current_].get();
        const auto reduce = [this, band, count] {
            convert_(band, stride_, count);
            reducer_.addRows(band, stride_, count);
        };
        if (QThreadPool* pool = QThreadPool::globalInstance(); pool != nullptr) {
            reducing_ = QtConcurrent::run(pool, reduce);
        } else {
            reduce();
        }
        current_ ^= 1;
        bandStart_ += count;
    }

    // Waits for the band under way; the rows it finished go on to have their colours converted.
    void finishReducing() {
        if (reducing_.isValid()) {
            reducing_.waitForFinished();
            reducing_ = {};
        }
        if (colours_) {
            colours_->rowsDecoded(reducer_.finishedRows());
        }
    }

    RowReducer reducer_;
    int height_;
    qsizetype stride_;
    RowConversion convert_;
    std::array<std::unique_ptr<uchar[]>, 2> bands_;
    int current_ = 0;
    // The first source row of the band being decoded.
    int bandStart_ = 0;
    QFuture<void> reducing_;
    // Declared after the reducer, so that it ends, waiting for its work, before the result goes.
    std::optional<BackgroundConversion> colours_;
};

// Whether a picture decoded at `decoded` is reduced to `target` while its rows come: whenever
// it is made smaller. Enlarged, it is small already, and Qt's scaling enlarges it.
bool reducesWhileDecoding(QSize decoded, QSize target) {
    return target.width() <= decoded.width() && target.height() <= decoded.height() &&
           target != decoded;
}

} // namespace

Picture decodeJpeg(int fd, const DrawSizeFor& drawSize, const ColourProfile& display) {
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
    // None for a picture that is not going to be seen, nor for one already in the display's
    // colours, an sRGB picture on an sRGB display above all.
    const std::optional<ColourProfile> source = session.sourceProfile();
    const std::shared_ptr<const ColourTransform> transform =
        source && !target.isEmpty() ? transformBetween(*source, display) : nullptr;
    // CMYK is made RGB by hand where no profile of the file's does it (and then counts as
    // sRGB); a CMYK profile's transform needs the CMYK rows, so those are converted before they
    // are reduced, in the whole picture.
    const bool cmykByProfile = transform && transform->sourceModel() == ColourProfile::Model::Cmyk;
    const RowConversion convert(session.isCmyk() && !cmykByProfile, decodedSize.width());
    // A picture that is not going to be seen is still decoded whole, to find out whether it can
    // be shown, and kept as a single pixel.
    const QSize reducedSize = target.isEmpty() ? QSize(1, 1) : storedTarget;
    if (!cmykByProfile && reducesWhileDecoding(decodedSize, reducedSize)) {
        ReducedWhileDecoded rows(decodedSize, reducedSize, convert, transform);
        session.decodeInto(rows);
        return {natural, toUpright(rows.take(), orientation)};
    }
    if (!fitsPictureLimit(decodedSize)) {
        throw PictureLoadError("the picture is too large");
    }
    WholeImage rows(decodedSize, convert, transform);
    session.decodeInto(rows);
    return {natural, scaledForDrawing(toUpright(rows.take(), orientation), target)};
}

} // namespace host
