#pragma once

#include "tests/support/hostile/Corpus.h"

#include <vector>

namespace hostile {

// BMP and GIF files of a few bytes that claim pictures of many megapixels.
void addBmpGifClaims(std::vector<CorpusEntry>& corpus);

} // namespace hostile
