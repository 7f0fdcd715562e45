// The generated pictures that the encoders store.
#include "tests/support/pictures/PictureFiles.h"

#include <algorithm>

namespace testsupport {

namespace {

// A small, fully specified generator, so the same seed gives the same picture everywhere.
class XorShift {
  public:
    // Xorshift maps zero to zero for ever, so seed 0 is swapped for a fixed non-zero state.
    explicit XorShift(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

  private:
    std::uint32_t state_;
};

// Maps positions 0 to length - 1 onto 0 to 255, rounding down: position 2 of length 5 gives 2 *
// 255 / 4 = 127. A length of 1 yields 0 instead of dividing by zero.
int ramp(int position, int length) {
    return length <= 1 ? 0 : position * 255 / (length - 1);
}

} // namespace

QImage solidImage(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage quadrantImage(int width, int height, QColor topLeft, QColor topRight, QColor bottomLeft,
                     QColor bottomRight) {
    QImage image(width, height, QImage::Format_RGB32);
    // An odd middle column or row belongs to the right or bottom quarter: width 5 gives midX 2, so
    // columns 0 and 1 are left and 2 to 4 right.
    const int midX = width / 2, midY = height / 2;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const QRgb left = (y < midY ? topLeft : bottomLeft).rgb();
        const QRgb right = (y < midY ? topRight : bottomRight).rgb();
        for (int x = 0; x < width; ++x) {
            row[x] = x < midX ? left : right;
        }
    }
    return image;
}

QImage gradientImage(int width, int height) {
    return photoLikeImage(width, height, 0);
}

QImage photoLikeImage(int width, int height, int noise, std::uint32_t seed) {
    QImage image(width, height, QImage::Format_RGB32);
    XorShift random(seed);
    const auto grain = [&random, noise](int value) {
        if (noise <= 0) {
            return value;
        }
        // Noise 12 draws 0 to 24 and subtracts 12, giving -12 to 12. The clamp keeps the channel
        // in range: 250 + 24 - 12 = 262 becomes 255.
        const int offset =
            static_cast<int>(random.next() % static_cast<std::uint32_t>(2 * noise + 1));
        return std::clamp(value + offset - noise, 0, 255);
    };
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int green = ramp(y, height);
        for (int x = 0; x < width; ++x) {
            const int red = ramp(x, width);
            // x + y ends at width + height - 2, so this length gives the bottom right corner
            // exactly 255.
            const int blue = ramp(x + y, width + height - 1);
            row[x] = qRgb(grain(red), grain(green), grain(blue));
        }
    }
    return image;
}

} // namespace testsupport
