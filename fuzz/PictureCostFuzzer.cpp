// Feeds arbitrary bytes to the picture loader as a file, drawn as the viewer draws it on a
// 1920 by 1080 screen, and as a picture that is not going to be seen. What it looks for is cost:
// fuzz/run gives it a time limit per input and a memory limit for the process, so that an input
// that takes longer, or makes the loader hold more, than what the file holds can justify is a
// finding, as is a crash or any exception other than PictureLoadError.
#include "host/picture/FilePictureLoader.h"

#include "fuzz/MemoryFile.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdint>

namespace {

// The fit area of a 1920 by 1080 window.
QSize fittedToScreen(QSize natural) {
    const double scale = std::min(1903.0 / natural.width(), 1063.0 / natural.height());
    return {std::max(1, static_cast<int>(natural.width() * scale)),
            std::max(1, static_cast<int>(natural.height() * scale))};
}

void loadAt(const std::string& path, const host::DrawSizeFor& drawSize) {
    host::FilePictureLoader loader;
    try {
        loader.load(path, drawSize);
    } catch (const host::PictureLoadError&) {
        // A file that cannot be shown: the viewer shows the placard.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzsupport::MemoryFile file;
    const std::string& path = file.hold(data, size);
    loadAt(path, fittedToScreen);
    loadAt(path, [](QSize) { return QSize(); });
    return 0;
}
