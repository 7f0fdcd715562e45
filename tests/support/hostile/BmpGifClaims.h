#pragma once

#include "tests/support/hostile/Corpus.h"

#include <vector>

namespace hostile {

// BMP and GIF files of a few bytes that claim pictures of many megapixels, and a GIF frame that
// reaches far past its screen.
void addBmpGifClaims(std::vector<CorpusEntry>& corpus);

} // namespace hostile
