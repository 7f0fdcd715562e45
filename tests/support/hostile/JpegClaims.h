#pragma once

#include "tests/support/hostile/Corpus.h"

#include <vector>

namespace hostile {

// Adds the claims and bombs of every JPEG coding (tests/support/pictures/HostileJpegs.h) to `c`:
// files that ask for far more work or memory than they hold, each shown with what it holds, or
// the placard, at once.
void addJpegClaims(std::vector<CorpusEntry>& c);

} // namespace hostile
