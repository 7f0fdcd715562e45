// Writes large BMP and GIF pictures of bands of colour into a folder, for the comparison with
// other viewers (bench/compare-peers): a 24-bit BMP of 9000x8000 (216 MB), GIFs of 12000x9000
// and 30000x20000, and GIFs whose frame reaches far past a small screen, interlaced or not.
// Usage: lk_make_large_pictures <folder>
#include "tests/support/pictures/LargePictures.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

void write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    try {
        testsupport::writeBmpOfBands(folder + "/bands-9000x8000.bmp", QSize(9000, 8000), 24);
        write(folder + "/bands-12000x9000.gif", testsupport::gifOfBands(QSize(12000, 9000)));
        write(folder + "/bands-30000x20000.gif", testsupport::gifOfBands(QSize(30000, 20000)));
        for (const bool interlaced : {false, true}) {
            write(folder + "/frame-60000x4000-on-100x100" + (interlaced ? "-interlaced" : "") +
                      ".gif",
                  testsupport::gifFrameOnScreen(QSize(60000, 4000), QSize(100, 100), interlaced));
        }
        write(folder + "/frame-64000x19000-on-100x19000-interlaced.gif",
              testsupport::gifFrameOnScreen(QSize(64000, 19000), QSize(100, 19000), true));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
