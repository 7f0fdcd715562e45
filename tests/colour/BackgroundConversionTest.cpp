// Converting a picture's rows while the decoder is still at work on the next ones.
#include "host/colour/BackgroundConversion.h"
#include "host/colour/TransformCache.h"

#include "tests/colour/Band.h"
#include "tests/support/colour/TestProfiles.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using colourtest::Band;

std::shared_ptr<const host::ColourTransform> adobeToSrgb() {
    return host::transformBetween(
        host::ColourProfile::fromIcc(colourtest::adobeRgbProfile()).value(),
        host::ColourProfile::srgb());
}

// A photo-like band of noise, wide enough that a few dozen rows make one task.
Band noise(int width, int rows) {
    Band band(width, rows, 4);
    std::mt19937 random(3);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            band.setRgb(x, y,
                        qRgb(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                             static_cast<int>(random() % 256)));
        }
    }
    return band;
}

TEST(BackgroundConversion, ConvertsEveryRowHandedOverAsOneApplyWould) {
    const auto transform = adobeToSrgb();
    Band expected = noise(2000, 333);
    Band band = expected;
    transform->apply(expected.bits(), expected.stride(), expected.width(), expected.rows());

    host::BackgroundConversion conversion(transform, band.bits(), band.stride(), band.width());
    // Rows arrive in runs of every length, as the decoder delivers them.
    int decoded = 0;
    for (int run = 1; decoded < band.rows(); ++run) {
        decoded = std::min(band.rows(), decoded + run);
        conversion.rowsDecoded(decoded);
    }
    conversion.finish();
    EXPECT_TRUE(band.bytes() == expected.bytes());
}

TEST(BackgroundConversion, GivenUpLeavesTheRowsNotHandedOver) {
    const auto transform = adobeToSrgb();
    const Band decoded = noise(2000, 300);
    Band band = decoded;
    constexpr int HandedOver = 100;
    {
        host::BackgroundConversion conversion(transform, band.bits(), band.stride(), band.width());
        conversion.rowsDecoded(HandedOver);
        // The decode fails here: the conversion goes without finish().
    }
    const auto rowBytes = static_cast<std::size_t>(band.stride());
    const auto untouched = static_cast<std::size_t>(HandedOver) * rowBytes;
    EXPECT_TRUE(std::equal(band.bytes().begin() + untouched, band.bytes().end(),
                           decoded.bytes().begin() + untouched));
}

TEST(BackgroundConversion, FinishedWithNoRowsDoesNothing) {
    Band band = noise(10, 3);
    const Band before = band;
    host::BackgroundConversion conversion(adobeToSrgb(), band.bits(), band.stride(), band.width());
    conversion.finish();
    EXPECT_TRUE(band.bytes() == before.bytes());
}

} // namespace
