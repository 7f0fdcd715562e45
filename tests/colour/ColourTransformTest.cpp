// Converting bands of decoded pixels from a picture's profile to the display's.
#include "host/colour/ColourTransform.h"
#include "host/colour/TransformCache.h"

#include "tests/colour/Band.h"
#include "tests/support/colour/CaseName.h"
#include "tests/support/colour/TestProfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace {

using colourtest::Band;
using colourtest::Icc;
using host::ColourProfile;
using host::ColourTransform;
using host::transformBetween;

// Little CMS's optimised 8-bit path may round differently from its floating-point one.
constexpr double Tolerance = 3.0;

// The result is unwrapped without a check here, so the bytes passed in must be ones that fromIcc
// accepts.
ColourProfile profileOf(const Icc& icc) {
    return ColourProfile::fromIcc(icc).value();
}

// icc() is called twice, and the copy is sound only because both iterators belong to the same
// bytes. The copy lets a built-in profile go where raw ICC data is wanted, such as
// referenceColour.
Icc iccOf(const ColourProfile& profile) {
    return Icc(profile.icc().begin(), profile.icc().end());
}

// Primaries, secondaries, greys, mid-tones and near-blacks.
const std::vector<QRgb>& sampleColours() {
    // Built on the first call and kept, so the returned reference stays valid for callers that
    // hold it through a whole test.
    static const std::vector<QRgb> colours = {
        qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 255, 0),
        qRgb(0, 255, 255),   qRgb(255, 0, 255), qRgb(255, 255, 255), qRgb(0, 0, 0),
        qRgb(128, 128, 128), qRgb(200, 80, 40), qRgb(30, 160, 90),   qRgb(70, 90, 220),
        qRgb(250, 220, 190), qRgb(5, 3, 8),     qRgb(128, 64, 32),   qRgb(17, 200, 240)};
    return colours;
}

// `expected` is on the 0 to 255 scale but not rounded: for 127.6, the levels 125 to 130 pass. The
// checks don't stop at the first failure, so a wrong colour is reported with all its wrong
// channels.
void expectNear(QRgb actual, const std::array<double, 3>& expected, const std::string& what) {
    EXPECT_NEAR(qRed(actual), expected[0], Tolerance) << what;
    EXPECT_NEAR(qGreen(actual), expected[1], Tolerance) << what;
    EXPECT_NEAR(qBlue(actual), expected[2], Tolerance) << what;
}

std::string describe(QRgb colour) {
    return "from " + std::to_string(qRed(colour)) + "," + std::to_string(qGreen(colour)) + "," +
           std::to_string(qBlue(colour));
}

// The profiles are held as functions, so one is built when a test body asks for it and not when
// the cases are listed.
struct Pair {
    std::string name;
    std::function<Icc()> source;
    std::function<Icc()> target;
};

Icc srgbIcc() {
    return iccOf(ColourProfile::srgb());
}

class RgbConversion : public testing::TestWithParam<Pair> {};

// Gives each sample colour a column of a one-row band, converts the band, then has Little CMS
// convert the same colour from the same ICC bytes. Column x must stay colour x, since the second
// loop finds its input by that index.
TEST_P(RgbConversion, MatchesLittleCmsOnEveryColour) {
    const Icc source = GetParam().source();
    const Icc target = GetParam().target();
    const auto transform = transformBetween(profileOf(source), profileOf(target));
    ASSERT_NE(transform, nullptr);

    const std::vector<QRgb>& colours = sampleColours();
    Band band(static_cast<int>(colours.size()), 1);
    for (int x = 0; x < band.width(); ++x) {
        band.setRgb(x, 0, colours[static_cast<std::size_t>(x)]);
    }
    // The band is overwritten in place, so from here on the source colours can only be read from
    // `colours`.
    transform->apply(band.bits(), band.stride(), band.width(), band.rows());

    for (int x = 0; x < band.width(); ++x) {
        const QRgb colour = colours[static_cast<std::size_t>(x)];
        // TYPE_RGB_8 reads three bytes in the order R, G, B, which is not the order of a QRgb in
        // little-endian memory. The fourth byte only fills the array.
        const std::array<std::uint8_t, 4> pixel = {static_cast<std::uint8_t>(qRed(colour)),
                                                   static_cast<std::uint8_t>(qGreen(colour)),
                                                   static_cast<std::uint8_t>(qBlue(colour)), 0};
        expectNear(band.rgb(x, 0), colourtest::referenceColour(source, TYPE_RGB_8, pixel, target),
                   describe(colour));
        EXPECT_EQ(qAlpha(band.rgb(x, 0)), 255);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, RgbConversion,
    testing::Values(
        Pair{"AdobeRgbToSrgb", colourtest::adobeRgbProfile, srgbIcc},
        Pair{"ProPhotoLikeToSrgb", colourtest::proPhotoLikeProfile, srgbIcc},
        Pair{"LinearToSrgb", colourtest::linearProfile, srgbIcc},
        Pair{"SwappedToSrgb", colourtest::swappedRedGreenProfile, srgbIcc},
        Pair{"Mft1ToSrgb", [] { return colourtest::rotatingLutProfile(colourtest::LutType::Mft1); },
             srgbIcc},
        Pair{"Mft2ToSrgb", [] { return colourtest::rotatingLutProfile(colourtest::LutType::Mft2); },
             srgbIcc},
        Pair{"MABToSrgb", [] { return colourtest::rotatingLutProfile(colourtest::LutType::MAB); },
             srgbIcc},
        // The display's profile as the target.
        Pair{"SrgbToAdobeRgbDisplay", srgbIcc, colourtest::adobeRgbProfile},
        Pair{"ProPhotoLikeToLinearDisplay", colourtest::proPhotoLikeProfile,
             colourtest::linearProfile}),
    colourtest::CaseName());

// Every pixel of the band within Tolerance of `expected`.
void expectSolid(Band& band, QRgb expected) {
    // Stops at the first wrong pixel, so a bad conversion gives one message and not one for each
    // pixel. The assertions leave only this function: a caller would go on with whatever follows
    // the call.
    for (int y = 0; y < band.rows(); ++y) {
        for (int x = 0; x < band.width(); ++x) {
            const QRgb got = band.rgb(x, y);
            ASSERT_NEAR(qRed(got), qRed(expected), Tolerance) << x << "," << y;
            ASSERT_NEAR(qGreen(got), qGreen(expected), Tolerance) << x << "," << y;
            ASSERT_NEAR(qBlue(got), qBlue(expected), Tolerance) << x << "," << y;
        }
    }
}

// For source profiles under which full red is the green of sRGB, so a profile that is ignored
// can't pass by giving nearly the right colour.
class RedShowsGreen : public testing::TestWithParam<Pair> {};

// The expected colour is fixed and not asked of Little CMS, which is what allows a profile with a
// float table among the cases. With Tolerance at 3, red and blue may reach 3 and green may fall to
// 252; an unconverted band would still be 255, 0, 0.
TEST_P(RedShowsGreen, OnTheWholeBand) {
    const auto transform = transformBetween(profileOf(GetParam().source()), ColourProfile::srgb());
    ASSERT_NE(transform, nullptr);
    Band band(64, 8);
    band.fill(qRgb(255, 0, 0));
    transform->apply(band.bits(), band.stride(), band.width(), band.rows());
    expectSolid(band, qRgb(0, 255, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, RedShowsGreen,
    testing::Values(
        Pair{"SwappedPrimaries", colourtest::swappedRedGreenProfile, srgbIcc},
        // An 8-bit table (mft1) holds Lab too coarsely for 3 levels; it is compared with Little CMS
        // above.
        Pair{"Mft2Table", [] { return colourtest::rotatingLutProfile(colourtest::LutType::Mft2); },
             srgbIcc},
        Pair{"MABTable", [] { return colourtest::rotatingLutProfile(colourtest::LutType::MAB); },
             srgbIcc},
        // Little CMS would take the float table, which shows red as grey, and take seconds.
        Pair{"SwappedWithAFloatTable",
             [] { return colourtest::withFloatTable(colourtest::swappedRedGreenProfile(), 200); },
             srgbIcc}),
    colourtest::CaseName());

// Both sides go through Little CMS and ColourTransform takes no part, so this compares the
// profiles alone. That is why the limit can be half a level here and not Tolerance.
TEST(BuiltInAdobeRgb, ConvertsLikeAProfileOfTheSameNumbers) {
    const Icc builtIn = iccOf(ColourProfile::adobeRgb1998());
    const Icc ours = colourtest::adobeRgbProfile();
    for (const QRgb colour : sampleColours()) {
        const std::array<std::uint8_t, 4> pixel = {static_cast<std::uint8_t>(qRed(colour)),
                                                   static_cast<std::uint8_t>(qGreen(colour)),
                                                   static_cast<std::uint8_t>(qBlue(colour)), 0};
        const auto expected = colourtest::referenceColour(ours, TYPE_RGB_8, pixel, srgbIcc());
        const auto got = colourtest::referenceColour(builtIn, TYPE_RGB_8, pixel, srgbIcc());
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(got[static_cast<std::size_t>(channel)],
                        expected[static_cast<std::size_t>(channel)], 0.5)
                << describe(colour);
        }
    }
}

// Besides the match with Little CMS, checks that the three channels stay together, which Tolerance
// alone would not ensure: one channel 3 too high and another 3 too low would both pass and leave a
// tint of 6 levels.
TEST(GrayConversion, MatchesLittleCmsAndStaysNeutral) {
    const Icc gray = colourtest::grayProfile(1.0);
    const auto transform = transformBetween(profileOf(gray), ColourProfile::srgb());
    ASSERT_NE(transform, nullptr);
    Band band(18, 1);
    for (int x = 0; x < band.width(); ++x) {
        // Eighteen columns in steps of 15 run from 0 to exactly 255 (17 * 15). Column 8 holds 120,
        // about 0.47 of full light, which sRGB's curve puts near 182; left unconverted it would
        // fail the last check of this test.
        const int level = x * 15;
        // A gray picture reaches the transform as RGB32 with the level repeated in the three
        // colour bytes, while the reference below reads a single byte.
        band.setRgb(x, 0, qRgb(level, level, level));
    }
    transform->apply(band.bits(), band.stride(), band.width(), band.rows());
    for (int x = 0; x < band.width(); ++x) {
        const auto level = static_cast<std::uint8_t>(x * 15);
        const QRgb got = band.rgb(x, 0);
        expectNear(got, colourtest::referenceColour(gray, TYPE_GRAY_8, {level, 0, 0, 0}, srgbIcc()),
                   "gray " + std::to_string(level));
        EXPECT_NEAR(qRed(got), qGreen(got), 1);
        EXPECT_NEAR(qBlue(got), qGreen(got), 1);
        EXPECT_EQ(qAlpha(got), 255);
    }
    // A linear gray of one half is brighter in sRGB's curve.
    EXPECT_GT(qGreen(band.rgb(8, 0)), 160);
}

// A pixel takes four bytes both as inks and as RGB32, so the band can be converted in place: it
// holds C, M, Y, K before the call and B, G, R, 0xFF after it.
TEST(CmykConversion, InvertedInksBecomeRgb32) {
    const Icc cmyk = colourtest::cmykLutProfile();
    const auto transform = transformBetween(profileOf(cmyk), ColourProfile::srgb());
    ASSERT_NE(transform, nullptr);
    // Inverted as libjpeg gives Adobe's files: 255 = no ink.
    const std::vector<std::array<std::uint8_t, 4>> inks = {
        {0, 255, 255, 255},   {255, 0, 255, 255},  {255, 255, 0, 255}, {255, 255, 255, 0},
        {255, 255, 255, 255}, {128, 200, 60, 230}, {0, 0, 0, 0},       {90, 160, 210, 128}};
    Band band(static_cast<int>(inks.size()), 1);
    for (int x = 0; x < band.width(); ++x) {
        // Copied as raw bytes because these are inks in memory order; setRgb takes a colour, not
        // four inks.
        std::copy_n(inks[static_cast<std::size_t>(x)].begin(), 4, band.pixel(x, 0));
    }
    transform->apply(band.bits(), band.stride(), band.width(), band.rows());
    for (int x = 0; x < band.width(); ++x) {
        const auto& ink = inks[static_cast<std::size_t>(x)];
        // The REV format counts 0 as full ink, as the band does, so both conversions start from
        // the same bytes without inverting them.
        expectNear(band.rgb(x, 0),
                   colourtest::referenceColour(cmyk, TYPE_CMYK_8_REV, ink, srgbIcc()),
                   "ink " + std::to_string(x));
        // This byte held the black ink, 0 for the seventh entry, so 255 shows that the transform
        // wrote it.
        EXPECT_EQ(qAlpha(band.rgb(x, 0)), 255) << "ink " << x;
    }
    // Full cyan ink on white paper.
    EXPECT_LT(qRed(band.rgb(0, 0)), 40);
    // Without the inversion, the first entry would mean no cyan and full magenta, yellow and
    // black, so these two bounds also guard the direction of the inks.
    EXPECT_GT(qGreen(band.rgb(0, 0)), 200);
}

// A null transform from transformBetween means here that the pixels can stay as they are, so
// callers must test for it before apply. The second and third checks use profiles parsed
// separately from equal bytes: sameness must not depend on being the same object.
TEST(NoTransform, WhenSourceAndTargetAreTheSame) {
    EXPECT_EQ(transformBetween(ColourProfile::srgb(), ColourProfile::srgb()), nullptr);
    EXPECT_EQ(transformBetween(profileOf(srgbIcc()), ColourProfile::srgb()), nullptr);
    const Icc adobe = colourtest::adobeRgbProfile();
    EXPECT_EQ(transformBetween(profileOf(adobe), profileOf(adobe)), nullptr);
}

// Compares pointers, so an equal but newly built transform would fail. The assertion on `first`
// matters, since two nulls would also be equal. The last check swaps source and target: a cache
// that ignored their order would convert the wrong way.
TEST(TransformReuse, TheSamePairGivesTheSameTransform) {
    const ColourProfile adobe = profileOf(colourtest::adobeRgbProfile());
    const auto first = transformBetween(adobe, ColourProfile::srgb());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(transformBetween(adobe, ColourProfile::srgb()), first);
    EXPECT_NE(transformBetween(ColourProfile::srgb(), adobe), first);
}

// Calls build directly, without the cache. Null means here that no transform can be made, unlike
// the null for equal profiles: the band is left as RGB32, which has no place for gray or ink
// output.
TEST(TransformTarget, MustBeRgb) {
    EXPECT_EQ(
        ColourTransform::build(ColourProfile::srgb(), profileOf(colourtest::grayProfile(2.2))),
        nullptr);
    EXPECT_EQ(
        ColourTransform::build(ColourProfile::srgb(), profileOf(colourtest::cmykLutProfile())),
        nullptr);
}

// One colour model as it lies in the band: B, G, R, 0xFF for RGB and gray, inverted C, M, Y, K for
// CMYK.
struct Layout {
    std::string name;
    std::function<Icc()> source;
    // The pixel as the decoder leaves it.
    std::array<std::uint8_t, 4> pixel;
};

class BandWithPadding : public testing::TestWithParam<Layout> {};

// Fills a band with one pixel value and checks that apply keeps to the pixels of each row: 7 * 4 =
// 28 bytes are converted and the 12 after them must survive.
TEST_P(BandWithPadding, LeavesThePaddingAndSetsTheFourthByte) {
    const auto transform = transformBetween(profileOf(GetParam().source()), ColourProfile::srgb());
    ASSERT_NE(transform, nullptr);
    constexpr int Padding = 12;
    constexpr std::uint8_t Marker = 0xA5;
    Band band(7, 5, Padding);
    // The marker goes over the whole buffer first and the pixels are then written on top, which
    // leaves it in the padding alone. The other order would wipe out the pixels.
    std::fill(band.bits(), band.bits() + band.bytes().size(), Marker);
    for (int y = 0; y < band.rows(); ++y) {
        for (int x = 0; x < band.width(); ++x) {
            std::copy_n(GetParam().pixel.begin(), 4, band.pixel(x, y));
        }
    }
    transform->apply(band.bits(), band.stride(), band.width(), band.rows());
    // Equal input must give equal output wherever a pixel lies in its row, so the first one stands
    // for all. Its colour is not checked here.
    const QRgb first = band.rgb(0, 0);
    for (int y = 0; y < band.rows(); ++y) {
        for (int x = 0; x < band.width(); ++x) {
            EXPECT_EQ(band.rgb(x, y), first) << x << "," << y;
            // The RGB and gray pixels come in with 0xFF, but the CMYK pixel has 7 here, so the
            // transform has to set this byte and not just keep it.
            EXPECT_EQ(qAlpha(band.rgb(x, y)), 255) << x << "," << y;
        }
        for (int byte = 0; byte < Padding; ++byte) {
            // The column just past the last pixel is where the padding of row y begins.
            EXPECT_EQ(band.pixel(band.width(), y)[byte], Marker) << "row " << y;
        }
    }
}

// RGB32 pixels in memory (little-endian): B, G, R, 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Models, BandWithPadding,
    testing::Values(Layout{"Rgb", colourtest::adobeRgbProfile, {40, 80, 200, 0xFF}},
                    Layout{"Gray", [] { return colourtest::grayProfile(1.0); }, {90, 90, 90, 0xFF}},
                    Layout{"Cmyk", colourtest::cmykLutProfile, {20, 140, 230, 7}}),
    colourtest::CaseName());

// Converts the same 599,299 pixels in one call and in 499 calls of one row each. How the work is
// shared out must not show in the result.
TEST(LargeBand, IsConvertedAsRowByRow) {
    const auto transform =
        transformBetween(profileOf(colourtest::proPhotoLikeProfile()), ColourProfile::srgb());
    ASSERT_NE(transform, nullptr);
    // Enough pixels to be shared out to several threads, and a row count no thread count divides.
    Band whole(1201, 499, 8);
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::generate(whole.bits(), whole.bits() + whole.bytes().size(),
                  [&random] { return static_cast<std::uint8_t>(random()); });
    for (int y = 0; y < whole.rows(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            // The random fill also reached the fourth bytes; they are put back to what an RGB32
            // pixel holds.
            whole.pixel(x, y)[3] = 0xFF;
        }
    }
    // Must be copied before the first apply, which overwrites `whole`.
    Band rowByRow = whole;
    transform->apply(whole.bits(), whole.stride(), whole.width(), whole.rows());
    for (int y = 0; y < rowByRow.rows(); ++y) {
        transform->apply(rowByRow.pixel(0, y), rowByRow.stride(), rowByRow.width(), 1);
    }
    // No tolerance: both bands went through the same transform, so each byte must agree, the
    // random padding included.
    EXPECT_TRUE(whole.bytes() == rowByRow.bytes());
}

// Eight pixels need 32 bytes, so a stride of 31 would make rows overlap and has to throw. With a
// width of 0 a row needs no bytes, and even a stride of 0 is accepted.
TEST(BandShape, AStrideShorterThanARowIsRefused) {
    const auto transform =
        transformBetween(profileOf(colourtest::adobeRgbProfile()), ColourProfile::srgb());
    ASSERT_NE(transform, nullptr);
    Band band(8, 2);
    EXPECT_THROW(transform->apply(band.bits(), 8 * 4 - 1, 8, 2), std::invalid_argument);
    // An empty band is nothing to do.
    EXPECT_NO_THROW(transform->apply(band.bits(), 0, 0, 2));
}

} // namespace
