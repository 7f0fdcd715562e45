/*
 * Makes the folder text a prefix to which ScanBilder can append patterns and file names directly.
 */
#include "catalogue/BildFolder.h"

namespace catalogue {

void determineBildFolder(Catalogue& catalogue, host::FileServices& files) {
    catalogue.BildFolder = files.programFolder();
    if (catalogue.BildFolder.empty() || catalogue.BildFolder.back() != '/') {
        catalogue.BildFolder += '/';
    }
}

} // namespace catalogue
