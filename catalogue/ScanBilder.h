#pragma once

#include "catalogue/Catalogue.h"
#include "host/files/FileServices.h"

namespace catalogue {

// Fills the catalogue from BildFolder with the files matching "*.bmp", "*.dib", "*.jpg" and
// "*.gif", in that order of patterns, recording at most BildLimit of them. Needs BildFolder set
// and BildCount 0. Returns TooMany: true when at least one matching file was left out for want
// of room. A file that cannot be queried for its time is left out and not counted.
bool ScanBilder(Catalogue& catalogue, host::FileServices& files);

} // namespace catalogue
