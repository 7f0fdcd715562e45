#pragma once

#include "catalogue/Catalogue.h"
#include "host/files/FileServices.h"

namespace catalogue {

// Sets BildFolder to the program's folder, ending in exactly one "/" (the root "/" unchanged).
void determineBildFolder(Catalogue& catalogue, host::FileServices& files);

} // namespace catalogue
