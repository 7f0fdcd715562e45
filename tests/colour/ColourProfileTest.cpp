// Which ICC profiles are taken, which are refused, and when two count as the same.
#include "host/colour/ColourProfile.h"

#include "tests/support/colour/CaseName.h"
#include "tests/support/colour/TestProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

namespace {

using colourtest::Icc;
using host::ColourProfile;
using Model = host::ColourProfile::Model;

// ICC numbers are big-endian, so the high byte goes first whatever the machine's own order: 132 is
// written as 0, 0, 0, 132. The four bytes must already exist, as nothing here checks the length.
void putBigEndian32(Icc& icc, std::size_t at, std::uint32_t value) {
    icc[at] = static_cast<std::uint8_t>(value >> 24);
    icc[at + 1] = static_cast<std::uint8_t>(value >> 16);
    icc[at + 2] = static_cast<std::uint8_t>(value >> 8);
    icc[at + 3] = static_cast<std::uint8_t>(value);
}

std::uint32_t bigEndian32(const Icc& icc, std::size_t at) {
    // Each byte is widened to unsigned before the shift. Left as it is, it would become a signed
    // int, and a byte of 128 or more shifted by 24 would not fit.
    return (std::uint32_t{icc[at]} << 24) | (std::uint32_t{icc[at + 1]} << 16) |
           (std::uint32_t{icc[at + 2]} << 8) | std::uint32_t{icc[at + 3]};
}

// Gives the offset of the first occurrence, or icc.size() when there is none, so a caller must be
// sure that the signature is present before it writes there.
std::size_t find(const Icc& icc, const std::string& signature) {
    const auto at = std::search(icc.begin(), icc.end(), signature.begin(), signature.end());
    return static_cast<std::size_t>(at - icc.begin());
}

struct Accepted {
    std::string name;
    // A function rather than the bytes, so that a profile is built when its test runs and not
    // while the tests are being registered.
    std::function<Icc()> make;
    Model model;
};

class AcceptedProfile : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedProfile, IsTakenWithItsModel) {
    const std::optional<ColourProfile> profile = ColourProfile::fromIcc(GetParam().make());
    // Stops the test here, because reading the model of an empty optional would be undefined.
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->model(), GetParam().model);
}

// The RGB rows cover both ways of describing colour: matrix and curves, and the table types mft1,
// mft2 and mAB. The three table rows share one builder and differ only in the type passed to it.
// Gray and CMYK stand for the other two models.
INSTANTIATE_TEST_SUITE_P(
    Profiles, AcceptedProfile,
    testing::Values(
        Accepted{"AdobeRgbVersion2", colourtest::adobeRgbProfile, Model::Rgb},
        Accepted{"ProPhotoLikeVersion4", colourtest::proPhotoLikeProfile, Model::Rgb},
        Accepted{"Mft1", [] { return colourtest::rotatingLutProfile(colourtest::LutType::Mft1); },
                 Model::Rgb},
        Accepted{"Mft2", [] { return colourtest::rotatingLutProfile(colourtest::LutType::Mft2); },
                 Model::Rgb},
        Accepted{"MAB", [] { return colourtest::rotatingLutProfile(colourtest::LutType::MAB); },
                 Model::Rgb},
        Accepted{"Gray", [] { return colourtest::grayProfile(2.2); }, Model::Gray},
        Accepted{"CmykLut", colourtest::cmykLutProfile, Model::Cmyk},
        // The largest table that fits in the size limit.
        Accepted{"TableJustUnderTheLimit", [] { return colourtest::tableProfile(88); }, Model::Rgb},
        // Its float table is left aside; the matrix and curves serve.
        Accepted{"WithAFloatTableOfManyStages",
                 [] { return colourtest::withFloatTable(colourtest::adobeRgbProfile(), 400); },
                 Model::Rgb}),
    colourtest::CaseName());

struct Refused {
    std::string name;
    std::function<Icc()> make;
};

class RefusedProfile : public testing::TestWithParam<Refused> {};

TEST_P(RefusedProfile, IsNotTaken) {
    EXPECT_FALSE(ColourProfile::fromIcc(GetParam().make()).has_value());
}

// The size field still tells the full length, so it contradicts the shorter data. The minimum
// keeps resize() from lengthening the profile instead.
Icc cut(std::size_t length) {
    Icc icc = colourtest::adobeRgbProfile();
    icc.resize(std::min(length, icc.size()));
    return icc;
}

// Cut, with the size field telling the new length: then a tag or the tag table ends outside.
Icc cutAndRelabelled(std::size_t length) {
    // The length must be at least 4, since the size field itself is overwritten; the shortest one
    // used is 140.
    Icc icc = cut(length);
    putBigEndian32(icc, 0, static_cast<std::uint32_t>(icc.size()));
    return icc;
}

// The change is signed and added in 64 bits, so it can also lower the field, down to 0 when it is
// minus the whole size.
Icc withSizeField(std::int64_t change) {
    Icc icc = colourtest::adobeRgbProfile();
    putBigEndian32(icc, 0,
                   static_cast<std::uint32_t>(static_cast<std::int64_t>(icc.size()) + change));
    return icc;
}

Icc withTrailingBytes() {
    Icc icc = colourtest::adobeRgbProfile();
    // The size field keeps the old length, so the 16 zeros lie beyond the end that the profile
    // claims.
    icc.resize(icc.size() + 16, 0);
    return icc;
}

Icc withLastTagOutside() {
    Icc icc = colourtest::adobeRgbProfile();
    const std::uint32_t count = bigEndian32(icc, 128);
    // The tag count is at byte 128 and the entries follow from 132, each 12 bytes long: signature,
    // offset, size. With 9 tags the last entry would start at 132 + 8 * 12 = 228 and its offset
    // field at 232.
    const std::size_t entry = 132 + (count - 1) * 12;
    // The tag now starts two bytes before the end, inside the file, but its unchanged size carries
    // it past the end. A check of the start alone would miss that.
    putBigEndian32(icc, entry + 4, static_cast<std::uint32_t>(icc.size()) - 2);
    return icc;
}

// The table itself stays as it is. A count of 1000 would need 132 + 12000 = 12132 bytes, and
// 0xFFFFFFFF times 12 no longer fits in 32 bits, so a bounds check done in 32 bits could wrap
// round.
Icc withTagCount(std::uint32_t count) {
    Icc icc = colourtest::adobeRgbProfile();
    putBigEndian32(icc, 128, count);
    return icc;
}

Icc withoutMagic() {
    Icc icc = colourtest::adobeRgbProfile();
    // Bytes 36 to 39 hold the signature "acsp" that marks an ICC profile.
    putBigEndian32(icc, 36, 0);
    return icc;
}

Icc randomBytes(std::size_t size, std::uint32_t seed, bool plausibleHeader) {
    // The seed makes the noise the same in every run, so a failure can be repeated.
    std::mt19937 random(seed);
    Icc icc(size);
    std::generate(icc.begin(), icc.end(),
                  [&random] { return static_cast<std::uint8_t>(random()); });
    // Size field, signature and a tag count of 0 are made right, so the refusal cannot rest on
    // those fields being noise. This writes up to byte 131, so the size must be at least 132.
    if (plausibleHeader) {
        putBigEndian32(icc, 0, static_cast<std::uint32_t>(size));
        std::copy_n("acsp", 4, icc.begin() + 36);
        putBigEndian32(icc, 128, 0);
    }
    return icc;
}

// A header that Little CMS reads, but no tags at all.
Icc headerOnly() {
    Icc icc(cut(128));
    // The 128 header bytes are followed by four zeros, a tag count of 0. The size field is set to
    // match the 132 bytes, which leaves the lack of tags as the reason to refuse.
    icc.resize(132, 0);
    putBigEndian32(icc, 0, 132);
    return icc;
}

Icc withoutTag(Icc icc, cmsTagSignature tag) {
    cmsHPROFILE profile =
        cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    // Writing a null tag deletes it. Because Little CMS then saves the profile anew, size field
    // and tag table stay consistent and the missing tag is the only difference that matters.
    cmsWriteTag(profile, tag, nullptr);
    return colourtest::saved(profile);
}

Icc deviceLink() {
    Icc adobe = colourtest::adobeRgbProfile();
    cmsHPROFILE from =
        cmsOpenProfileFromMem(adobe.data(), static_cast<cmsUInt32Number>(adobe.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    // The link gets its own copy of the conversion, so the transform and both profiles can be
    // closed before it is saved. 4.3 is the ICC version to write.
    cmsHPROFILE link = cmsTransform2DeviceLink(transform, 4.3, 0);
    cmsDeleteTransform(transform);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    return colourtest::saved(link);
}

// A CMYK printer profile that only converts to its inks, never from them.
Icc outputOnlyCmyk() {
    Icc icc = colourtest::cmykLutProfile();
    cmsHPROFILE profile =
        cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    // The pipeline that cmsReadTag returns belongs to the profile and goes when the tag is
    // deleted, so it is duplicated first.
    cmsPipeline* toInks =
        cmsPipelineDup(static_cast<const cmsPipeline*>(cmsReadTag(profile, cmsSigAToB0Tag)));
    cmsWriteTag(profile, cmsSigAToB0Tag, nullptr);
    cmsWriteTag(profile, cmsSigBToA0Tag, toInks);
    // cmsWriteTag stored a copy, so this one still has to be freed here.
    cmsPipelineFree(toInks);
    return colourtest::saved(profile);
}

// A table that claims 255 points per side (about 100 MB), in a file that holds a few thousand.
Icc claimingAHugeTable() {
    Icc icc = colourtest::rotatingLutProfile(colourtest::LutType::Mft2);
    // In an mft2 tag the type signature and four reserved bytes are followed by the input channels
    // at byte 8, the output channels at 9 and the points per side at 10. With three channels each
    // way, 255 * 255 * 255 points of 3 two-byte values make the 100 MB.
    icc[find(icc, "mft2") + 10] = 255;
    return icc;
}

// The cuts fall in each part of the layout: the header up to 128, the tag count up to 132, the
// first table entry (140) and the tag data. The first seven contradict their size field. The three
// relabelled ones agree with it, so only a look at the tags' own ranges can find them out.
INSTANTIATE_TEST_SUITE_P(
    Truncated, RefusedProfile,
    testing::Values(
        Refused{"Empty", [] { return cut(0); }}, Refused{"FewBytes", [] { return cut(10); }},
        Refused{"HalfHeader", [] { return cut(64); }},
        Refused{"HeaderWithoutTagCount", [] { return cut(128); }},
        Refused{"InTagTable", [] { return cut(140); }},
        Refused{"InTagData", [] { return cut(colourtest::adobeRgbProfile().size() / 2); }},
        Refused{"LastByteMissing", [] { return cut(colourtest::adobeRgbProfile().size() - 1); }},
        Refused{"InTagTableRelabelled", [] { return cutAndRelabelled(140); }},
        Refused{"InTagDataRelabelled",
                [] { return cutAndRelabelled(colourtest::adobeRgbProfile().size() / 2); }},
        Refused{"LastByteMissingRelabelled",
                [] { return cutAndRelabelled(colourtest::adobeRgbProfile().size() - 1); }}),
    colourtest::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Inconsistent, RefusedProfile,
    testing::Values(Refused{"SizeFieldTooLarge", [] { return withSizeField(+1); }},
                    Refused{"SizeFieldTooSmall", [] { return withSizeField(-1); }},
                    Refused{"SizeFieldZero",
                            [] {
                                // Minus the whole length, so the field becomes size - size = 0.
                                return withSizeField(-static_cast<std::int64_t>(
                                    colourtest::adobeRgbProfile().size()));
                            }},
                    Refused{"TrailingBytes", withTrailingBytes},
                    Refused{"TagPointingOutside", withLastTagOutside},
                    Refused{"TagCountBeyondTheBytes", [] { return withTagCount(1000); }},
                    Refused{"TagCountHuge", [] { return withTagCount(0xFFFFFFFF); }},
                    Refused{"NoMagicNumber", withoutMagic}, Refused{"HeaderOnly", headerOnly}),
    colourtest::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Hostile, RefusedProfile,
    testing::Values(Refused{"RandomSmall", [] { return randomBytes(132, 1, false); }},
                    Refused{"RandomMedium", [] { return randomBytes(3000, 2, false); }},
                    Refused{"RandomWithPlausibleHeader", [] { return randomBytes(3000, 3, true); }},
                    Refused{"OverTheSizeLimit", [] { return colourtest::tableProfile(90); }},
                    Refused{"ClaimingAHugeTable", claimingAHugeTable}),
    colourtest::CaseName());

// These are consistent files, so the refusal must come from what they describe. Lab and XYZ are
// colour spaces rather than devices, a device link joins two devices directly, and the last two
// lack a tag that is needed to convert from them.
INSTANTIATE_TEST_SUITE_P(
    NoSource, RefusedProfile,
    testing::Values(Refused{"Lab", [] { return colourtest::saved(cmsCreateLab4Profile(nullptr)); }},
                    Refused{"Xyz", [] { return colourtest::saved(cmsCreateXYZProfile()); }},
                    Refused{"DeviceLink", deviceLink}, Refused{"OutputOnlyCmyk", outputOnlyCmyk},
                    Refused{"RgbWithoutBlueCurve",
                            [] {
                                // The matrix form needs a curve for each of red, green and blue.
                                return withoutTag(colourtest::adobeRgbProfile(), cmsSigBlueTRCTag);
                            }}),
    colourtest::CaseName());

// Ties the sizes 88 and 90 in the rows above to the limit. Should the limit or the table builder
// change, this fails and shows that those rows no longer test the boundary.
TEST(ProfileSizeLimit, SitsBetweenTheTwoTables) {
    EXPECT_LE(colourtest::tableProfile(88).size(), ColourProfile::MaxIccBytes);
    EXPECT_GT(colourtest::tableProfile(90).size(), ColourProfile::MaxIccBytes);
}

ColourProfile profileOf(const Icc& icc) {
    // value() throws for a refused profile, so the test fails at once instead of comparing
    // nothing.
    return ColourProfile::fromIcc(icc).value();
}

Icc withProfileId(Icc icc, std::uint8_t idByte) {
    // The profile ID takes up bytes 84 to 99 of the header.
    std::fill_n(icc.begin() + 84, 16, idByte);
    return icc;
}

TEST(ProfileEquality, SameBytesAreTheSameProfile) {
    const Icc adobe = colourtest::adobeRgbProfile();
    EXPECT_EQ(profileOf(adobe), profileOf(adobe));
    const std::span<const std::uint8_t> srgb = ColourProfile::srgb().icc();
    // The built-in profile's bytes, read back through fromIcc, must count as the built-in profile
    // itself.
    EXPECT_EQ(profileOf(Icc(srgb.begin(), srgb.end())), ColourProfile::srgb());
}

TEST(ProfileEquality, DifferentProfilesDiffer) {
    EXPECT_NE(profileOf(colourtest::adobeRgbProfile()), ColourProfile::srgb());
    // Being an Adobe RGB profile is not enough: the one built for the tests and the built-in one
    // count as different.
    EXPECT_NE(profileOf(colourtest::adobeRgbProfile()), ColourProfile::adobeRgb1998());
    EXPECT_NE(ColourProfile::adobeRgb1998(), ColourProfile::srgb());
}

TEST(ProfileEquality, TheSameProfileIdMakesThemTheSame) {
    // The same profile saved at another time: the creation date differs, the ID stays.
    const Icc first = withProfileId(colourtest::adobeRgbProfile(), 0x5A);
    Icc second = first;
    // The creation date starts at byte 24 with a two-byte year, so this changes the low byte of
    // the year. The bytes now differ, and only the shared ID can make the two equal.
    ++second[25];
    EXPECT_EQ(profileOf(first), profileOf(second));
    // The reverse case: all bytes outside the ID are the same, and the different ID alone sets the
    // two apart.
    EXPECT_NE(profileOf(first), profileOf(withProfileId(first, 0x33)));
}

} // namespace
