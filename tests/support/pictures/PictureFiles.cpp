/*
 * Encodes a picture, or the frames of a GIF, wholly in memory before the folder is asked to write
 * the bytes under the given name, so an encoder that throws leaves the folder untouched.
 */
#include "tests/support/pictures/PictureFiles.h"

namespace testsupport {

std::string writeBmp(const TempFolder& folder, std::string_view name, const QImage& image,
                     int bitsPerPixel) {
    return folder.write(name, encodeBmp(image, bitsPerPixel));
}

std::string writeJpeg(const TempFolder& folder, std::string_view name, const QImage& image,
                      const JpegOptions& options) {
    return folder.write(name, encodeJpeg(image, options));
}

std::string writeGif(const TempFolder& folder, std::string_view name,
                     const std::vector<QImage>& frames, int delayCentiseconds) {
    return folder.write(name, encodeGif(frames, delayCentiseconds));
}

} // namespace testsupport
