/*
 * Builds ICC profiles in memory with Little CMS and computes the colours they should lead to.
 * Matrix profiles go through rgbProfileWithCurve, table profiles through lutProfile, and each
 * builder ends in saved, which turns the handle into bytes and closes it. Curves and pipelines
 * handed to those two helpers are freed there, so a caller must not touch them afterwards.
 * referenceColour opens two such byte arrays again and converts one pixel between them.
 */
#include "tests/support/colour/TestProfiles.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace colourtest {

namespace {

const cmsCIExyY D65 = {0.3127, 0.3290, 1.0};

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

Profile opened(const Icc& icc) {
    Profile profile(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
    if (!profile) {
        throw std::runtime_error("Little CMS cannot open a test profile");
    }
    return profile;
}

Icc rgbProfileWithCurve(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries,
                        cmsToneCurve* curve, double version) {
    // One curve serves all three channels; the profile keeps its own copies, so it can be freed
    // right after creation.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsSetProfileVersion(profile, version);
    return saved(profile);
}

cmsToneCurve* srgbCurve() {
    // Type 4 takes gamma, a, b, c, d: (a x + b) ^ gamma from d upwards, c x below. Both branches
    // give about 0.0031 at 0.04045, so the curve has no step there.
    const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, params);
}

cmsStage* identityCurves(int channels) {
    cmsToneCurve* identity = cmsBuildGamma(nullptr, 1.0);
    // The same curve is listed once per channel. The stage duplicates what it is given, which is
    // why a single free follows.
    std::vector<cmsToneCurve*> curves(static_cast<std::size_t>(channels), identity);
    cmsStage* stage =
        cmsStageAllocToneCurves(nullptr, static_cast<cmsUInt32Number>(channels), curves.data());
    cmsFreeToneCurve(identity);
    return stage;
}

// A placeholder device profile with a Lab connection space and `table` as its A2B0.
Icc lutProfile(cmsColorSpaceSignature space, cmsProfileClassSignature deviceClass, double version,
               cmsPipeline* table) {
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // The version must be set before the table is written, since Little CMS chooses the tag's type
    // by it.
    cmsSetProfileVersion(profile, version);
    cmsSetDeviceClass(profile, deviceClass);
    cmsSetColorSpace(profile, space);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsWriteTag(profile, cmsSigAToB0Tag, table);
    // The tag holds a duplicate, so the pipeline and the stages inserted in it end here.
    cmsPipelineFree(table);
    return saved(profile);
}

struct ToLab {
    cmsHTRANSFORM srgbToLab;
    // Each ink takes away the light of the next channel instead of its own.
    bool rotated;
};

} // namespace

// Takes over the handle and closes it on every path, also when it throws. The first call, without
// a buffer, only asks for the size; the second fills the bytes.
Icc saved(cmsHPROFILE profile) {
    const Profile owned(profile);
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size)) {
        throw std::runtime_error("Little CMS cannot save a test profile");
    }
    Icc icc(size);
    cmsSaveProfileToMem(profile, icc.data(), &size);
    return icc;
}

Icc rgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, double gamma,
               double version) {
    return rgbProfileWithCurve(white, primaries, cmsBuildGamma(nullptr, gamma), version);
}

Icc swappedRedGreenProfile() {
    // Red carries the sRGB green primary and green the red one, so a pure red pixel shows as green
    // once the profile is applied.
    const cmsCIExyYTRIPLE swapped = {{0.30, 0.60, 1.0}, {0.64, 0.33, 1.0}, {0.15, 0.06, 1.0}};
    return rgbProfileWithCurve(D65, swapped, srgbCurve(), 4.3);
}

Icc adobeRgbProfile() {
    // 563 / 256 is 2.19921875, a gamma that a curve tag with 8 fractional bits stores exactly.
    const cmsCIExyYTRIPLE adobe = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    return rgbProfile(D65, adobe, 563.0 / 256.0, 2.1);
}

Icc proPhotoLikeProfile() {
    const cmsCIExyYTRIPLE romm = {
        {0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    return rgbProfile(*cmsD50_xyY(), romm, 1.8);
}

Icc linearProfile() {
    const cmsCIExyYTRIPLE srgb = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    return rgbProfile(D65, srgb, 1.0);
}

Icc rotatingLutProfile(LutType type) {
    const bool version4 = type == LutType::MAB;
    const Profile srgb(cmsCreate_sRGBProfile());
    // The 16-bit codes of Lab differ: L* 100 is 0xFFFF in version 4 but 0xFF00 in version 2. This
    // profile, the transform's output format and the version given to lutProfile must therefore
    // change together.
    const Profile lab(version4 ? cmsCreateLab4Profile(nullptr) : cmsCreateLab2Profile(nullptr));
    ToLab toLab{cmsCreateTransform(srgb.get(), TYPE_RGB_16, lab.get(),
                                   version4 ? TYPE_Lab_16 : TYPE_LabV2_16, INTENT_PERCEPTUAL, 0),
                false};

    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
    // The sampler is a plain function pointer and cannot capture, so the transform travels as
    // cargo. It runs for all 17^3 = 4913 nodes before the call returns, so the transform can be
    // deleted straight after.
    cmsStageSampleCLut16bit(
        clut,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
            // Device red is sRGB green, green is blue, blue is red.
            const cmsUInt16Number turned[3] = {in[2], in[0], in[1]};
            cmsDoTransform(static_cast<ToLab*>(cargo)->srgbToLab, turned, out, 1);
            return 1;
        },
        &toLab, 0);
    cmsDeleteTransform(toLab.srgbToLab);

    cmsPipeline* table = cmsPipelineAlloc(nullptr, 3, 3);
    cmsPipelineInsertStage(table, cmsAT_END, identityCurves(3));
    cmsPipelineInsertStage(table, cmsAT_END, clut);
    cmsPipelineInsertStage(table, cmsAT_END, identityCurves(3));
    // Below version 4 this flag selects the 8-bit table over the 16-bit one; version 4 writes an
    // mAB table either way.
    cmsPipelineSetSaveAs8bitsFlag(table, type == LutType::Mft1);
    return lutProfile(cmsSigRgbData, cmsSigDisplayClass, version4 ? 4.3 : 2.1, table);
}

Icc tableProfile(int gridPoints) {
    // The size grows with the cube of gridPoints: 33 points make 35937 nodes of three 16-bit
    // values, 215622 bytes.
    cmsStage* clut =
        cmsStageAllocCLut16bit(nullptr, static_cast<cmsUInt32Number>(gridPoints), 3, 3, nullptr);
    cmsStageSampleCLut16bit(
        clut,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void*) -> cmsInt32Number {
            // Lightness from red, a and b from green and blue, within a quarter of their range.
            out[0] = in[0];
            // Spans 0x6000 to 0x9FFF around the neutral 0x8000 of version 2 Lab: an input of
            // 0x8000 adds 0x2000 and lands exactly on it.
            out[1] = static_cast<cmsUInt16Number>(0x6000 + (in[1] >> 2));
            out[2] = static_cast<cmsUInt16Number>(0x6000 + (in[2] >> 2));
            return 1;
        },
        nullptr, 0);
    cmsPipeline* table = cmsPipelineAlloc(nullptr, 3, 3);
    cmsPipelineInsertStage(table, cmsAT_END, clut);
    return lutProfile(cmsSigRgbData, cmsSigDisplayClass, 2.1, table);
}

Icc grayProfile(double gamma) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return saved(profile);
}

static Icc cmykLut(bool rotated) {
    const Profile srgb(cmsCreate_sRGBProfile());
    const Profile lab(cmsCreateLab4Profile(nullptr));
    ToLab toLab{
        cmsCreateTransform(srgb.get(), TYPE_RGB_16, lab.get(), TYPE_Lab_16, INTENT_PERCEPTUAL, 0),
        rotated};

    // Nine points along each of four inks make 6561 nodes.
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(
        clut,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
            // Ink amounts, 0 = none: each ink takes away its own share of the light.
            const double white = 1.0 - in[3] / 65535.0;
            const int shift = static_cast<ToLab*>(cargo)->rotated ? 1 : 0;
            cmsUInt16Number rgb[3];
            // Full cyan alone gives (0, 65535, 65535); rotated, its loss moves to green and gives
            // (65535, 0, 65535), magenta. Full black makes `white` 0 and so all channels 0. Adding
            // 0.5 rounds to nearest and cannot overflow, as 65535.5 truncates to 65535.
            for (int channel = 0; channel < 3; ++channel) {
                rgb[(channel + shift) % 3] = static_cast<cmsUInt16Number>(
                    65535.0 * (1.0 - in[channel] / 65535.0) * white + 0.5);
            }
            cmsDoTransform(static_cast<ToLab*>(cargo)->srgbToLab, rgb, out, 1);
            return 1;
        },
        &toLab, 0);
    cmsDeleteTransform(toLab.srgbToLab);

    cmsPipeline* table = cmsPipelineAlloc(nullptr, 4, 3);
    cmsPipelineInsertStage(table, cmsAT_END, identityCurves(4));
    cmsPipelineInsertStage(table, cmsAT_END, clut);
    cmsPipelineInsertStage(table, cmsAT_END, identityCurves(3));
    return lutProfile(cmsSigCmykData, cmsSigOutputClass, 4.3, table);
}

Icc cmykLutProfile() {
    return cmykLut(false);
}

Icc cmykRotatedLutProfile() {
    return cmykLut(true);
}

Icc withFloatTable(const Icc& base, int stages) {
    Profile profile = opened(base);
    cmsCurveSegment identity = {};
    // One segment covers practically the whole float range, so values outside 0 to 1 pass
    // unclipped too. The parameters not set below stay 0 from the initialiser.
    identity.x0 = -1e22F;
    identity.x1 = 1e22F;
    identity.Type = 6;
    identity.Params[0] = 1.0; // (a x + b) ^ gamma + c with gamma 1, a 1
    identity.Params[1] = 1.0;
    cmsToneCurve* curve = cmsBuildSegmentedToneCurve(nullptr, 1, &identity);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    // Each output is 0.3 times the sum of the inputs, so (1, 0, 0) becomes a neutral (0.3, 0.3,
    // 0.3).
    const cmsFloat64Number average[9] = {0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3};
    const cmsFloat64Number noOffset[3] = {0, 0, 0};
    cmsPipeline* table = cmsPipelineAlloc(nullptr, 3, 3);
    // Curves and matrices alternate, curves first: 3 stages are curves, matrix, curves. Each stage
    // copies its data, so one curve and one matrix serve them all.
    for (int stage = 0; stage < stages; ++stage) {
        cmsPipelineInsertStage(table, cmsAT_END,
                               stage % 2 == 0
                                   ? cmsStageAllocToneCurves(nullptr, 3, curves)
                                   : cmsStageAllocMatrix(nullptr, 3, 3, average, noOffset));
    }
    cmsFreeToneCurve(curve);
    cmsWriteTag(profile.get(), cmsSigDToB0Tag, table);
    cmsPipelineFree(table);
    // saved closes the handle, so ownership must be released to it; passing get() would close the
    // profile twice.
    return saved(profile.release());
}

std::array<double, 3> referenceColour(const Icc& source, cmsUInt32Number inputFormat,
                                      const std::array<std::uint8_t, 4>& pixel, const Icc& target) {
    const Profile from = opened(source);
    const Profile to = opened(target);
    // Without optimisation Little CMS evaluates the real stages instead of a resampled shortcut,
    // and 16-bit output keeps fractions of an 8-bit step. `inputFormat` must describe at most the
    // four bytes that `pixel` holds.
    cmsHTRANSFORM transform = cmsCreateTransform(from.get(), inputFormat, to.get(), TYPE_RGB_16,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    if (transform == nullptr) {
        throw std::runtime_error("Little CMS cannot link a test profile");
    }
    std::array<cmsUInt16Number, 3> wide{};
    cmsDoTransform(transform, pixel.data(), wide.data(), 1);
    cmsDeleteTransform(transform);
    std::array<double, 3> colour{};
    for (std::size_t channel = 0; channel < colour.size(); ++channel) {
        // Back to the 0 to 255 scale without rounding: 32896 becomes 128.0 and 65535 becomes
        // 255.0.
        colour[channel] = wide[channel] * 255.0 / 65535.0;
    }
    return colour;
}

} // namespace colourtest
