#pragma once

#include "tests/support/hostile/Corpus.h"
#include "viewer/Form1.h"

#include <string>

namespace hostile {

// Checks what the window shows now against `expected` for the file at `path`: its path in the
// label, and either the picture (fitted size, colours at the samples) or the placard (the full
// fit width and the placard's fitted height).
void expectShown(viewer::Form1& form, const std::string& path, const Outcome& expected);

} // namespace hostile
