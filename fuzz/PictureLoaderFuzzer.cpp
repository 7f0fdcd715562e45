// Feeds arbitrary bytes to the picture loader as a file, at the draw sizes the viewer asks for.
// A crash, a sanitizer report, an exception other than PictureLoadError or a picture that breaks
// the loader's promises is a finding.
#include "host/picture/FilePictureLoader.h"
#include "host/picture/PictureLimits.h"

#include "fuzz/MemoryFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "loader broke its promise: %s\n", promise);
    std::abort();
}

// The draw sizes: the picture's own, one fitted into a small screen, and none at all.
QSize natural(QSize size) {
    return size;
}

QSize fittedToSmallScreen(QSize size) {
    const double scale = std::min(640.0 / size.width(), 480.0 / size.height());
    return {std::max(1, static_cast<int>(size.width() * scale)),
            std::max(1, static_cast<int>(size.height() * scale))};
}

QSize hidden(QSize) {
    return {};
}

void loadAt(const std::string& path, QSize (*drawSize)(QSize), const host::ColourProfile& display) {
    host::FilePictureLoader loader;
    QSize asked;
    try {
        const host::Picture picture = loader.load(
            path,
            [&asked, drawSize](QSize size) {
                if (size.isEmpty()) {
                    broken("the draw size is asked for an empty picture");
                }
                asked = drawSize(size);
                return asked;
            },
            display);
        if (picture.naturalSize.isEmpty() || picture.image.isNull()) {
            broken("a loaded picture has pixels");
        }
        // A picture that is not going to be seen may come at any size the decoder found cheapest.
        if (!asked.isEmpty() && picture.image.size() != asked) {
            broken("the image has the draw size");
        }
        if (static_cast<long long>(picture.image.sizeInBytes()) > host::MaxPictureBytes) {
            broken("no image is larger than the limit");
        }
    } catch (const host::PictureLoadError&) {
        // A file that cannot be shown: the viewer shows the placard.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzsupport::MemoryFile file;
    const std::string& path = file.hold(data, size);
    // On an sRGB display, and on one of other colours, so that every picture is converted.
    loadAt(path, natural, host::ColourProfile::srgb());
    loadAt(path, fittedToSmallScreen, host::ColourProfile::adobeRgb1998());
    loadAt(path, hidden, host::ColourProfile::srgb());
    return 0;
}
