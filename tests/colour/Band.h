#pragma once

#include <QRgb>
#include <QtGlobal>

#include <cstdint>
#include <cstring>
#include <vector>

namespace colourtest {

// A band of 4-byte pixels as the decoder fills them, with `padding` spare bytes after each row.
class Band {
  public:
    Band(int width, int rows, int padding = 0)
        : width_(width), rows_(rows), stride_(qsizetype{width} * 4 + padding),
          bytes_(static_cast<std::size_t>(stride_ * rows)) {}

    int width() const { return width_; }
    int rows() const { return rows_; }
    qsizetype stride() const { return stride_; }
    std::uint8_t* bits() { return bytes_.data(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    std::uint8_t* pixel(int x, int y) { return bits() + y * stride_ + qsizetype{x} * 4; }

    // In the memory order of QImage::Format_RGB32.
    void setRgb(int x, int y, QRgb colour) { std::memcpy(pixel(x, y), &colour, 4); }
    QRgb rgb(int x, int y) {
        QRgb colour = 0;
        std::memcpy(&colour, pixel(x, y), 4);
        return colour;
    }

    void fill(QRgb colour) {
        for (int y = 0; y < rows_; ++y) {
            for (int x = 0; x < width_; ++x) {
                setRgb(x, y, colour);
            }
        }
    }

  private:
    int width_;
    int rows_;
    qsizetype stride_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace colourtest
