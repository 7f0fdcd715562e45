#pragma once

#include <string>

// Writes sound BMP files of every layout and GIF files of every kind into `folder`, as starting
// inputs for the picture loader's fuzzer; returns how many.
int writeBmpGifSeeds(const std::string& folder);
