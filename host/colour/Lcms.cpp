#include "host/colour/Lcms.h"

#include <lcms2_plugin.h>

#include <array>
#include <bit>
#include <cstdlib>

namespace host::lcms {

namespace {

// The largest single allocation Little CMS may make. A profile within MaxIccBytes needs at most
// twice its size for one table (8-bit entries held as 16-bit); a hostile one that claims a table
// of hundreds of megabytes would otherwise have it allocated and zeroed before the read fails.
constexpr cmsUInt32Number MaxAllocationBytes = 16u << 20;

void* cappedMalloc(cmsContext, cmsUInt32Number size) {
    return size <= MaxAllocationBytes ? std::malloc(size) : nullptr;
}

void* cappedRealloc(cmsContext, void* block, cmsUInt32Number size) {
    return size <= MaxAllocationBytes ? std::realloc(block, size) : nullptr;
}

void release(cmsContext, void* block) {
    std::free(block);
}

// Little CMS prefers the floating-point tables (D2Bx, B2Dx) to the integer ones that every
// profile carrying them must also have. Pixels of 8 bits gain nothing from them, and a hostile
// one made of thousands of stages takes minutes to sample when the transform is built.
constexpr std::array FloatTables = {cmsSigDToB0Tag, cmsSigDToB1Tag, cmsSigDToB2Tag, cmsSigDToB3Tag,
                                    cmsSigBToD0Tag, cmsSigBToD1Tag, cmsSigBToD2Tag, cmsSigBToD3Tag};

constexpr bool LittleEndian = std::endian::native == std::endian::little;

// Four bytes per pixel in the memory order of QImage::Format_RGB32 (B, G, R, 0xFF on
// little-endian machines). Gray is read from one colour byte of a pixel holding R = G = B.
constexpr cmsUInt32Number Rgb32 = LittleEndian ? TYPE_BGRA_8 : TYPE_ARGB_8;
constexpr cmsUInt32Number Gray32 = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) |
                                   EXTRA_SH(3) | SWAPFIRST_SH(LittleEndian ? 0 : 1);
// CMYK as libjpeg gives it for Adobe's files: four bytes, every channel inverted.
constexpr cmsUInt32Number InvertedCmyk32 = TYPE_CMYK_8_REV;

cmsUInt32Number pixelFormat(ColourProfile::Model model) {
    switch (model) {
    case ColourProfile::Model::Rgb:
        return Rgb32;
    case ColourProfile::Model::Gray:
        return Gray32;
    case ColourProfile::Model::Cmyk:
        return InvertedCmyk32;
    }
    return Rgb32;
}

cmsUInt32Number intentFor(cmsHPROFILE source) {
    const cmsUInt32Number own = cmsGetHeaderRenderingIntent(source);
    if (own <= INTENT_ABSOLUTE_COLORIMETRIC &&
        cmsIsIntentSupported(source, own, LCMS_USED_AS_INPUT)) {
        return own;
    }
    return INTENT_RELATIVE_COLORIMETRIC;
}

} // namespace

cmsContext context() {
    static cmsPluginMemHandler allocator = {
        .base = {.Magic = cmsPluginMagicNumber,
                 .ExpectedVersion = LCMS_VERSION,
                 .Type = cmsPluginMemHandlerSig,
                 .Next = nullptr},
        .MallocPtr = cappedMalloc,
        .FreePtr = release,
        .ReallocPtr = cappedRealloc,
        .MallocZeroPtr = nullptr,
        .CallocPtr = nullptr,
        .DupPtr = nullptr,
    };
    // Never deleted: transforms kept in static caches are freed through it at exit.
    static const cmsContext shared = cmsCreateContext(&allocator, nullptr);
    return shared;
}

Profile openProfile(std::span<const std::uint8_t> icc) {
    Profile profile(
        cmsOpenProfileFromMemTHR(context(), icc.data(), static_cast<cmsUInt32Number>(icc.size())));
    if (profile) {
        for (const cmsTagSignature table : FloatTables) {
            // Writing no data removes the tag from the opened profile.
            if (cmsIsTag(profile.get(), table) && !cmsWriteTag(profile.get(), table, nullptr)) {
                return nullptr;
            }
        }
    }
    return profile;
}

std::optional<ColourProfile::Model> deviceModel(cmsHPROFILE profile) {
    switch (cmsGetDeviceClass(profile)) {
    case cmsSigInputClass:
    case cmsSigDisplayClass:
    case cmsSigOutputClass:
    case cmsSigColorSpaceClass:
        break;
    default:
        return std::nullopt;
    }
    switch (cmsGetColorSpace(profile)) {
    case cmsSigRgbData:
        return ColourProfile::Model::Rgb;
    case cmsSigGrayData:
        return ColourProfile::Model::Gray;
    case cmsSigCmykData:
        return ColourProfile::Model::Cmyk;
    default:
        return std::nullopt;
    }
}

bool convertsFrom(cmsHPROFILE source, ColourProfile::Model model) {
    const Profile xyz(cmsCreateXYZProfileTHR(context()));
    return xyz && Transform(cmsCreateTransformTHR(
                      context(), source, pixelFormat(model), xyz.get(), TYPE_XYZ_16,
                      intentFor(source), cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE)) != nullptr;
}

Transform link(cmsHPROFILE source, ColourProfile::Model sourceModel, cmsHPROFILE target) {
    // Little CMS copies its one-pixel cache for each call, so calls on several threads at once
    // are safe.
    return Transform(cmsCreateTransformTHR(context(), source, pixelFormat(sourceModel), target,
                                           Rgb32, intentFor(source), 0));
}

} // namespace host::lcms
