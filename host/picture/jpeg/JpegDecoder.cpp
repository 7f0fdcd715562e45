#include "host/picture/jpeg/JpegDecoder.h"

#include "host/colour/TransformCache.h"
#include "host/picture/DrawScaling.h"
#include "host/picture/PictureLimits.h"
#include "host/picture/jpeg/DecodedRows.h"
#include "host/picture/jpeg/Exif.h"
#include "host/picture/jpeg/JpegDecompressor.h"
#include "host/picture/jpeg/JpegScale.h"
#include "host/picture/jpeg/Orientation.h"

#include <QSysInfo>

#include <memory>
#include <optional>

#include <unistd.h>

namespace host {

namespace {

// Four bytes per pixel in the memory order of QImage::Format_RGB32, the fourth set to 0xFF.
constexpr J_COLOR_SPACE Rgb32Order =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

int orientationOf(const JpegDecompressor& jpeg) {
    const auto exif = jpeg.segments().exif();
    return exif ? exifOrientation(exif->data(), exif->size()) : 1;
}

// Whether a profile of `model` describes the pixels as libjpeg decodes them: RGB32 from a colour
// file (an RGB profile), RGB32 with equal channels from a grey one (a Gray or an RGB profile),
// inverted CMYK from a CMYK one.
bool describesDecodedPixels(const JpegDecompressor& jpeg, ColourProfile::Model model) {
    if (jpeg.isCmyk()) {
        return model == ColourProfile::Model::Cmyk;
    }
    if (jpeg.colourSpace() == JCS_GRAYSCALE) {
        return model != ColourProfile::Model::Cmyk;
    }
    return model == ColourProfile::Model::Rgb;
}

// The profile of the decoded pixels' colours: the embedded one; Adobe RGB (1998) where, without
// one, the EXIF block says so, as cameras write it; else sRGB. Nothing where the embedded profile
// cannot be used (broken, or for other pixels than the file's): then the picture is shown as it
// is.
std::optional<ColourProfile> sourceProfile(const JpegDecompressor& jpeg) {
    const AppSegments& segments = jpeg.segments();
    if (const auto icc = segments.iccProfile()) {
        std::optional<ColourProfile> profile = ColourProfile::fromIcc(*icc);
        if (profile && describesDecodedPixels(jpeg, profile->model())) {
            return profile;
        }
        return std::nullopt;
    }
    if (segments.iccBroken()) {
        return std::nullopt;
    }
    const auto exif = segments.exif();
    if (exif && exifSaysAdobeRgb(exif->data(), exif->size()) && !jpeg.isCmyk()) {
        return ColourProfile::adobeRgb1998();
    }
    return ColourProfile::srgb();
}

// Whether a picture decoded at `decoded` is reduced to `target` while its rows come: whenever
// it is made smaller. Enlarged, it is small already, and Qt's scaling enlarges it.
bool reducesWhileDecoding(QSize decoded, QSize target) {
    return target.width() <= decoded.width() && target.height() <= decoded.height() &&
           target != decoded;
}

Picture decodeOnce(int fd, const DrawSizeFor& drawSize, const ColourProfile& display,
                   bool decodeEveryScan) {
    JpegDecompressor jpeg(fd, decodeEveryScan);
    jpeg.readHeader();
    const QSize stored = jpeg.storedSize();
    if (stored.isEmpty()) {
        throw PictureLoadError("the picture has no pixels");
    }
    const int orientation = orientationOf(jpeg);
    const QSize natural = orientedSize(stored, orientation);
    const QSize target = drawSize(natural);
    const QSize storedTarget = orientedSize(target, orientation);

    const QSize decodedSize =
        jpeg.prepareScale(jpegScaleNumerator(stored, storedTarget), target.isEmpty(),
                          jpeg.isCmyk() ? JCS_CMYK : Rgb32Order);
    // None for a picture that is not going to be seen, nor for one already in the display's
    // colours, an sRGB picture on an sRGB display above all.
    const std::optional<ColourProfile> source = sourceProfile(jpeg);
    const std::shared_ptr<const ColourTransform> transform =
        source && !target.isEmpty() ? transformBetween(*source, display) : nullptr;
    // CMYK is made RGB by hand where no profile of the file's does it (and then counts as sRGB).
    // A CMYK profile's transform needs the CMYK rows: a picture that is reduced has its rows
    // converted before they are reduced, a whole one once they are decoded.
    const bool cmykByProfile = transform && transform->sourceModel() == ColourProfile::Model::Cmyk;
    const bool cmykByHand = jpeg.isCmyk() && !cmykByProfile;
    // A picture that is not going to be seen is still decoded whole, to find out whether it can
    // be shown, and kept as a single pixel.
    const QSize reducedSize = target.isEmpty() ? QSize(1, 1) : storedTarget;
    if (reducesWhileDecoding(decodedSize, reducedSize)) {
        ReducedWhileDecoded rows(
            decodedSize, reducedSize,
            RowConversion(cmykByHand, cmykByProfile ? transform : nullptr, decodedSize.width()),
            cmykByProfile ? nullptr : transform);
        jpeg.decodeInto(rows);
        return {natural, toUpright(rows.take(), orientation)};
    }
    if (!fitsPictureLimit(decodedSize)) {
        throw PictureLoadError("the picture is too large");
    }
    WholeImage rows(decodedSize, RowConversion(cmykByHand, nullptr, decodedSize.width()),
                    transform);
    jpeg.decodeInto(rows);
    return {natural, scaledForDrawing(toUpright(rows.take(), orientation), target)};
}

} // namespace

Picture decodeJpeg(int fd, const DrawSizeFor& drawSize, const ColourProfile& display) {
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    try {
        return decodeOnce(fd, drawSize, display, false);
    } catch (const CompactCoefficients::EveryScanNeeded&) {
        // Rare: a Huffman-coded file whose last scan, one that was skipped, may end early.
        if (::lseek(fd, start, SEEK_SET) != start) {
            throw PictureLoadError("the file cannot be read again");
        }
        return decodeOnce(fd, drawSize, display, true);
    }
}

} // namespace host
