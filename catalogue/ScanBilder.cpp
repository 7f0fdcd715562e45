#include "catalogue/ScanBilder.h"

#include <array>

namespace catalogue {

namespace {

constexpr std::array<const char*, 4> kPatterns = {"*.bmp", "*.dib", "*.jpg", "*.gif"};

} // namespace

bool ScanBilder(Catalogue& catalogue, host::FileServices& files) {
    bool TooMany = false;
    for (const char* pattern : kPatterns) {
        std::string name = files.listFirst(catalogue.BildFolder + pattern);
        while (!name.empty()) {
            if (catalogue.BildCount == BildLimit) {
                // Left out for want of room; its time is never asked for.
                TooMany = true;
            } else {
                const std::string path = catalogue.BildFolder + name;
                // A file that vanished or cannot be queried since it was listed is left out,
                // rather than ending the program at startup.
                try {
                    std::string time = files.fileTimeText(path);
                    ++catalogue.BildCount;
                    catalogue.BildPath(catalogue.BildCount) = path;
                    catalogue.BildTime(catalogue.BildCount) = std::move(time);
                } catch (const host::FileError&) {
                }
            }
            name = files.listNext();
        }
    }
    return TooMany;
}

} // namespace catalogue
