// Feeds arbitrary bytes to the picture loader as a file, drawn as the viewer draws it on a
// 1920 by 1080 screen, and as a picture that is not going to be seen. What it looks for is cost:
// an input that makes the process hold more than 64 MiB above what it held before is a finding,
// as is one that takes over the time limit fuzz/run gives (1 s), a crash, or any exception other
// than PictureLoadError. The memory is measured around each input, so that what the fuzzer's own
// corpus takes as it grows counts for nothing.
#include "host/picture/FilePictureLoader.h"

#include "fuzz/MemoryFile.h"
#include "tests/support/memory/ProcessMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

// The most an input may make the process hold above what it held before it.
constexpr long MostKilobytesHeld = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzsupport::MemoryFile file;
    const std::string& path = file.hold(data, size);
    testsupport::resetPeakResident();
    const long before = testsupport::statusKilobytes("VmRSS");
    loadAt(path, fittedToScreen);
    loadAt(path, [](QSize) { return QSize(); });
    const long held = testsupport::statusKilobytes("VmHWM") - before;
    if (held > MostKilobytesHeld) {
        std::fprintf(stderr, "the loader held %ld MiB more than before the input\n", held / 1024);
        std::abort();
    }
    return 0;
}
