// Pictures come out in their true colours on the display: converted from a JPEG's embedded ICC
// profile (or Adobe RGB where its EXIF says so, or a BMP's embedded profile; else sRGB) to the
// display's profile, as Little CMS converts them; untouched where the two are the same; shown
// as they are where a profile is broken.
#include "tests/picture/LibjpegReference.h"
#include "tests/support/pictures/Loading.h"

#include "host/colour/ColourProfile.h"

#include "tests/support/colour/TestProfiles.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/ImageCompare.h"
#include "tests/support/pictures/PictureFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using colourtest::Icc;
using host::ColourProfile;
using testsupport::JpegOptions;
using testsupport::TempFolder;

// Little CMS's 8-bit path, and JPEG's rounding, against its unoptimised 16-bit one.
constexpr double Tolerance = 3.0;

// The iterator range copies the zero bytes of a binary profile too, where building the string from
// a char pointer would stop at the first one.
std::string bytesOf(const Icc& icc) {
    return {icc.begin(), icc.end()};
}

// The expected colours are worked out towards this profile, which is also the display that
// loaded() takes by default, so both sides of a comparison end in the same colour space.
Icc srgbIcc() {
    const auto icc = ColourProfile::srgb().icc();
    return {icc.begin(), icc.end()};
}

// One flat colour leaves no edges for JPEG to blur, so the single pixel that middleOf() reads
// stands for the whole picture.
QImage solid(QColor colour, QSize size = QSize(64, 48)) {
    return testsupport::solidImage(size.width(), size.height(), colour);
}

// The loader's picture of `bytes`, at `drawn` (its natural size when empty), for `display`.
QImage loaded(const std::string& bytes, const ColourProfile& display = ColourProfile::srgb(),
              QSize drawn = QSize()) {
    // The folder has to stay in scope until the load has returned. The file gets a name without an
    // extension, and JPEG, BMP and GIF bytes all come through here, so the format can only be told
    // from the content.
    TempFolder folder;
    const std::string path = folder.write("picture", bytes);
    // The size is settled in a callback because the natural size is known only once the file has
    // been opened. A default QSize is -1 by -1, which isEmpty() counts as empty, so leaving out
    // `drawn` means the natural size.
    return picturetest::loadWith(
               path, [drawn](QSize natural) { return drawn.isEmpty() ? natural : drawn; }, display)
        .picture.image;
}

QRgb middleOf(const QImage& image) {
    return image.pixel(image.width() / 2, image.height() / 2);
}

// The expected values stay unrounded doubles, so rounding takes nothing from the tolerance. EXPECT
// rather than ASSERT lets one failure report all three channels.
void expectNear(QRgb actual, const std::array<double, 3>& expected, const std::string& what) {
    EXPECT_NEAR(qRed(actual), expected[0], Tolerance) << what;
    EXPECT_NEAR(qGreen(actual), expected[1], Tolerance) << what;
    EXPECT_NEAR(qBlue(actual), expected[2], Tolerance) << what;
}

// What Little CMS makes of the pixel a file decodes to without its profile.
std::array<double, 3> lcmsColour(const Icc& source, QRgb decoded, const Icc& target) {
    // TYPE_RGB_8 reads three bytes for a pixel. The fourth only fills the array, which has room
    // for the four inks of CMYK.
    return colourtest::referenceColour(source, TYPE_RGB_8,
                                       {static_cast<std::uint8_t>(qRed(decoded)),
                                        static_cast<std::uint8_t>(qGreen(decoded)),
                                        static_cast<std::uint8_t>(qBlue(decoded)), 0},
                                       target);
}

// The file stores about (255, 0, 0), but its profile gives the red channel the green primary, so
// on an sRGB display it must come out near (0, 255, 0). A loader that ignored the profile would
// leave red near 255 and fail the first check.
TEST(PictureColourTest, RedTaggedWithSwappedPrimariesShowsGreen) {
    const std::string jpeg = testsupport::encodeJpeg(
        solid(Qt::red),
        {.quality = 100, .iccProfile = bytesOf(colourtest::swappedRedGreenProfile())});
    const QRgb shown = middleOf(loaded(jpeg));
    EXPECT_LE(qRed(shown), 10);
    EXPECT_GE(qGreen(shown), 200);
    EXPECT_LE(qBlue(shown), 10);
}

// Holds a function that makes the profile rather than the profile itself, so each one is built
// inside the running test and not while the test cases are being registered.
struct ProfileCase {
    const char* label;
    std::function<Icc()> profile;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProfileCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ProfileCase& c, std::ostream* out) {
    *out << c.label;
}

class TaggedJpegTest : public testing::TestWithParam<ProfileCase> {};

TEST_P(TaggedJpegTest, IsConvertedAsLittleCmsConvertsIt) {
    const Icc icc = GetParam().profile();
    // Three strong colours, a neutral grey and a light tint: an error in a curve, in a matrix or
    // in the order of channels shows up in different ones of these.
    for (const QColor colour : {QColor(220, 40, 40), QColor(40, 170, 60), QColor(70, 90, 220),
                                QColor(128, 128, 128), QColor(250, 220, 190)}) {
        // The two files differ only in the profile, so they decode to the same numbers. The
        // untagged one, shown unconverted on an sRGB display, reveals those numbers. Feeding them
        // to Little CMS, and not the nominal colour, keeps the JPEG's own loss out of the
        // comparison.
        const std::string untagged = testsupport::encodeJpeg(solid(colour), {.quality = 100});
        const std::string tagged =
            testsupport::encodeJpeg(solid(colour), {.quality = 100, .iccProfile = bytesOf(icc)});
        const QRgb decoded = middleOf(loaded(untagged));
        expectNear(middleOf(loaded(tagged)), lcmsColour(icc, decoded, srgbIcc()),
                   colour.name().toStdString());
    }
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores. The lookup-table cases need lambdas because their maker takes an argument.
INSTANTIATE_TEST_SUITE_P(
    Profiles, TaggedJpegTest,
    testing::Values(
        ProfileCase{"AdobeRgb", colourtest::adobeRgbProfile},
        ProfileCase{"ProPhotoLike", colourtest::proPhotoLikeProfile},
        ProfileCase{"Linear", colourtest::linearProfile},
        ProfileCase{"LookupTableMft1",
                    [] { return colourtest::rotatingLutProfile(colourtest::LutType::Mft1); }},
        ProfileCase{"LookupTableMft2",
                    [] { return colourtest::rotatingLutProfile(colourtest::LutType::Mft2); }},
        ProfileCase{"LookupTableMAB",
                    [] { return colourtest::rotatingLutProfile(colourtest::LutType::MAB); }}),
    [](const auto& row) { return std::string(row.param.label); });

// The allowed difference is 0, not Tolerance: even a conversion from sRGB to sRGB could shift some
// values by rounding, so this holds only if the pixels are passed through.
TEST(PictureColourTest, AnUntaggedPictureOnAnSrgbDisplayIsUnchanged) {
    const std::string jpeg = testsupport::encodeJpeg(testsupport::photoLikeImage(120, 90, 4));
    EXPECT_EQ(testsupport::maxChannelDifference(loaded(jpeg), picturetest::libjpegDecode(jpeg)), 0);
}

TEST(PictureColourTest, ExifR03WithoutAProfileIsAdobeRgb) {
    const QImage picture = solid(QColor(220, 40, 40));
    const QImage adobe = loaded(testsupport::encodeJpeg(
        picture, {.quality = 100, .iccProfile = bytesOf(colourtest::adobeRgbProfile())}));
    const QImage r03 =
        loaded(testsupport::encodeJpeg(picture, {.quality = 100, .exifAdobeRgb = true}));
    const QImage plain = loaded(testsupport::encodeJpeg(picture, {.quality = 100}));
    // If neither file were converted, this check would still pass with a difference of 0. The next
    // one, against the plain picture, rules that out.
    EXPECT_LE(testsupport::maxChannelDifference(r03, adobe), 1);
    EXPECT_GT(testsupport::maxChannelDifference(r03, plain), 10) << "not converted at all";
    // With its orientation only, EXIF says nothing of colours.
    const QImage turned =
        loaded(testsupport::encodeJpeg(picture, {.quality = 100, .exifOrientation = 1}));
    EXPECT_EQ(testsupport::maxChannelDifference(turned, plain), 0);
}

TEST(PictureColourTest, AProfileSplitOverSeveralSegmentsIsPutTogether) {
    const Icc icc = colourtest::rotatingLutProfile(colourtest::LutType::Mft2);
    const QImage picture = solid(QColor(220, 40, 40));
    const QImage whole =
        loaded(testsupport::encodeJpeg(picture, {.quality = 100, .iccProfile = bytesOf(icc)}));
    // Adding 1 rounds the chunk size up, so that no small remainder spills into an extra segment:
    // 3001 bytes halved this way go out as 1501 and 1500. The fixed 1000 gives a count that
    // depends on the profile's size.
    for (const std::size_t chunk : {icc.size() / 2 + 1, icc.size() / 3 + 1, std::size_t{1000}}) {
        const QImage split = loaded(testsupport::encodeJpeg(
            picture, {.quality = 100, .iccProfile = bytesOf(icc), .iccChunkBytes = chunk}));
        EXPECT_EQ(testsupport::maxChannelDifference(split, whole), 0) << chunk;
    }
    // Shows that the profile really changes this colour. Otherwise the equalities above would also
    // hold if every profile were ignored.
    EXPECT_GT(testsupport::maxChannelDifference(
                  whole, loaded(testsupport::encodeJpeg(picture, {.quality = 100}))),
              50);
}

// APP2 segments of a profile with their chunk numbers rewritten.
std::string withChunkNumbers(std::string jpeg, const std::vector<std::pair<int, int>>& numbers) {
    // Each segment's data starts with the 11 letters and a zero byte, so the chunk number is at
    // offset 12 and the count at 13. Moving on by 14 makes the next search find the following
    // segment. There must be no more pairs than segments, as the search result is used unchecked.
    std::size_t at = 0;
    for (const auto& [number, count] : numbers) {
        at = jpeg.find("ICC_PROFILE", at);
        jpeg[at + 12] = static_cast<char>(number);
        jpeg[at + 13] = static_cast<char>(count);
        at += 14;
    }
    return jpeg;
}

TEST(PictureColourTest, ABrokenProfileLeavesThePictureAsItIs) {
    const QImage picture = solid(QColor(220, 40, 40));
    const std::string plainBytes = testsupport::encodeJpeg(picture, {.quality = 100});
    const QImage plain = loaded(plainBytes);
    const Icc good = colourtest::swappedRedGreenProfile();
    // The default chunk is the most one segment can hold: 65535, less 2 bytes for the length field
    // and 14 for the ICC header.
    const auto tagged = [&picture](const std::string& icc, std::size_t chunk = 65519) {
        return testsupport::encodeJpeg(picture,
                                       {.quality = 100, .iccProfile = icc, .iccChunkBytes = chunk});
    };
    const std::string twoChunks = tagged(bytesOf(good), good.size() / 2 + 1);
    Icc lying = good;
    // The size is big-endian in the first four bytes, so this changes its lowest byte. The cast
    // wraps, 240 becoming 24 for instance, so the result differs from the true size whatever the
    // byte was.
    lying[3] = static_cast<std::uint8_t>(lying[3] + 40); // the size field
    // The first three cases spoil the profile's bytes, and the next four keep them whole but make
    // the numbering contradict itself: {1, 3}, {2, 3} promises a third chunk that never comes. The
    // last profile is meant for four channels, which these pixels do not have.
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"cut in half", tagged(bytesOf(good).substr(0, good.size() / 2))},
        {"size field lying", tagged(bytesOf(lying))},
        {"random bytes", tagged(std::string(3000, '\x5A'))},
        {"a chunk missing", withChunkNumbers(twoChunks, {{1, 3}, {2, 3}})},
        {"a chunk twice", withChunkNumbers(twoChunks, {{1, 2}, {1, 2}})},
        {"chunk number 0", withChunkNumbers(twoChunks, {{0, 2}, {2, 2}})},
        {"counts disagreeing", withChunkNumbers(twoChunks, {{1, 2}, {2, 3}})},
        {"a CMYK profile on RGB pixels", tagged(bytesOf(colourtest::cmykLutProfile()))},
    };
    for (const auto& [what, bytes] : broken) {
        EXPECT_EQ(testsupport::maxChannelDifference(loaded(bytes), plain), 0) << what;
    }
}

TEST(PictureColourTest, PicturesAreShownInTheDisplaysColours) {
    const ColourProfile swapped =
        ColourProfile::fromIcc(colourtest::swappedRedGreenProfile()).value();
    const QImage red = solid(Qt::red);
    // sRGB red on a display whose red and green are swapped takes the display's green.
    for (const std::string& untagged :
         {testsupport::encodeJpeg(red, {.quality = 100}), testsupport::encodeBmp(red),
          testsupport::encodeGif({red})}) {
        const QRgb shown = middleOf(loaded(untagged, swapped));
        EXPECT_LE(qRed(shown), 10);
        EXPECT_GE(qGreen(shown), 200);
    }
    // A picture already in the display's colours is shown as it is.
    const std::string same = testsupport::encodeJpeg(
        red, {.quality = 100, .iccProfile = bytesOf(colourtest::swappedRedGreenProfile())});
    // Both sides should be plain decodes of the same red, one because source and display share a
    // profile, the other because both are sRGB. Hence no difference at all is allowed.
    EXPECT_EQ(testsupport::maxChannelDifference(
                  loaded(same, swapped),
                  loaded(testsupport::encodeJpeg(red, {.quality = 100}), ColourProfile::srgb())),
              0);
}

TEST(PictureColourTest, AReducedPictureIsConvertedToo) {
    const Icc icc = colourtest::swappedRedGreenProfile();
    const std::string jpeg = testsupport::encodeJpeg(solid(Qt::red, QSize(640, 480)),
                                                     {.quality = 100, .iccProfile = bytesOf(icc)});
    // 640 by 480 scaled to a width of 150 is 112.5 high, cut to 112. The reduction is more than
    // fourfold, so the pixels pass through scaling as well as conversion.
    const QImage shown = loaded(jpeg, ColourProfile::srgb(), QSize(150, 112));
    ASSERT_EQ(shown.size(), QSize(150, 112));
    EXPECT_LE(qRed(middleOf(shown)), 10);
    EXPECT_GE(qGreen(middleOf(shown)), 200);
}

TEST(PictureColourTest, GreyAndCmykFilesTakeProfilesOfTheirOwnKind) {
    const QColor colour(200, 120, 60);
    // A linear grey profile brightens the mid-tones of an sRGB display.
    const Icc gray = colourtest::grayProfile(1.0);
    // By the linear profile, 100 is 100/255 = 0.39 of full light, which sRGB writes as about 168.
    // An unconverted grey would miss that by far more than the tolerance.
    const std::string grayFile = testsupport::encodeJpeg(
        solid(QColor(100, 100, 100)),
        {.quality = 100, .colour = JpegOptions::Colour::Gray, .iccProfile = bytesOf(gray)});
    const QRgb grayDecoded = middleOf(loaded(testsupport::encodeJpeg(
        solid(QColor(100, 100, 100)), {.quality = 100, .colour = JpegOptions::Colour::Gray})));
    // A decoded grey has equal channels, so red alone carries the value, and TYPE_GRAY_8 reads
    // just the first byte.
    const std::array<double, 3> grayExpected = colourtest::referenceColour(
        gray, TYPE_GRAY_8, {static_cast<std::uint8_t>(qRed(grayDecoded)), 0, 0, 0}, srgbIcc());
    expectNear(middleOf(loaded(grayFile)), grayExpected, "grey");

    // Inks turned round a channel: unlike the plain ink model, which the file's CMYK made RGB by
    // hand would match, this takes the profile.
    const Icc cmyk = colourtest::cmykRotatedLutProfile();
    const std::string cmykFile = testsupport::encodeJpeg(
        solid(colour),
        {.quality = 100, .colour = JpegOptions::Colour::Cmyk, .iccProfile = bytesOf(cmyk)});
    const QImage inks = picturetest::libjpegDecodeCmyk(cmykFile);
    // Four bytes a pixel, taken at the same middle position that middleOf() reads, so both sides
    // describe the same spot.
    const uchar* ink = inks.constScanLine(inks.height() / 2) + 4 * (inks.width() / 2);
    // The _REV layout takes the ink values as inverted, 255 meaning no ink, so the decoded bytes
    // go in without being flipped first.
    const std::array<double, 3> cmykExpected = colourtest::referenceColour(
        cmyk, TYPE_CMYK_8_REV, {ink[0], ink[1], ink[2], ink[3]}, srgbIcc());
    expectNear(middleOf(loaded(cmykFile)), cmykExpected, "CMYK");
}

TEST(PictureColourTest, ABmpWithAnEmbeddedProfileIsConverted) {
    // The same swapped profile as in the JPEG test, carried by the BMP itself, so the red must
    // again turn green on the default sRGB display.
    const std::string bmp = testsupport::encodeBmpWithProfile(
        solid(Qt::red), bytesOf(colourtest::swappedRedGreenProfile()));
    const QRgb shown = middleOf(loaded(bmp));
    EXPECT_LE(qRed(shown), 10);
    EXPECT_GE(qGreen(shown), 200);
}

} // namespace
