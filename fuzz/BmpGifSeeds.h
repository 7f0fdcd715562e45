#pragma once

#include <string>

// Writes sound BMP files of every layout and GIF files of every kind into `folder`, as starting
// inputs for the picture loader's fuzzers, and large pictures of up to a megabyte: GIF frames
// reaching far past their screens, GIFs and a BMP far beyond 64 megapixels (the BMP's first
// megabyte), and run-length rows of one pixel each; returns how many.
int writeBmpGifSeeds(const std::string& folder);
