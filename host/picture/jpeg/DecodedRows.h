#pragma once

#include "host/colour/BackgroundConversion.h"
#include "host/colour/ColourTransform.h"
#include "host/picture/RowReducer.h"

#include <QFuture>
#include <QImage>
#include <QSize>

#include <array>
#include <memory>
#include <optional>

namespace host {

// Rows asked of libjpeg at a time.
inline constexpr int RowsPerBand = 4;

// Makes the rows libjpeg decodes RGB32: CMYK as Adobe's programs store it (every channel
// inverted) by hand, or through the file's CMYK profile to the display's colours; other rows
// come as they are.
class RowConversion {
  public:
    RowConversion(bool cmykByHand, std::shared_ptr<const ColourTransform> cmykProfile, int width)
        : cmykByHand_(cmykByHand), cmykProfile_(std::move(cmykProfile)), width_(width) {}
    void operator()(uchar* first, qsizetype stride, int count) const;

  private:
    bool cmykByHand_;
    std::shared_ptr<const ColourTransform> cmykProfile_;
    int width_;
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
    // Rows y to the last are each `row` (as libjpeg gives rows), which need not be decoded: at
    // the cost of the picture that is made, not of the rows.
    virtual void repeat(int y, const uchar* row) = 0;
};

// Rows decoded straight into the whole picture at its decoded size, their colours converted on
// other threads while the next ones are decoded.
class WholeImage final : public DecodedRows {
  public:
    WholeImage(QSize size, RowConversion convert,
               const std::shared_ptr<const ColourTransform>& transform);
    uchar* rowsAt(int y) override { return image_.scanLine(y); }
    qsizetype stride() const override { return image_.bytesPerLine(); }
    int roomAt(int /*y*/) const override { return RowsPerBand; }
    void filled(int y, int count) override;
    void repeat(int y, const uchar* row) override;
    QImage take();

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
                        const std::shared_ptr<const ColourTransform>& transform);
    ~ReducedWhileDecoded() override;
    ReducedWhileDecoded(const ReducedWhileDecoded&) = delete;
    ReducedWhileDecoded& operator=(const ReducedWhileDecoded&) = delete;

    uchar* rowsAt(int y) override { return bands_[current_].get() + (y - bandStart_) * stride_; }
    qsizetype stride() const override { return stride_; }
    int roomAt(int y) const override { return BandRows - (y - bandStart_); }
    void filled(int y, int count) override;
    void repeat(int y, const uchar* row) override;
    QImage take();

  private:
    // Rows per band: enough that handing a band to another thread costs nothing worth noting.
    static constexpr int BandRows = 64;

    void handOff(int count);
    void finishReducing();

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

} // namespace host
