#pragma once

#include <functional>
#include <string>

// The picture loader fuzzer's JPEG seeds beyond the hostile folder's: a small sound picture of
// every coding, colour and sampling, the claims and bombs of every coding, padded, cut and
// garbage-laden files, and photos decoded from compact coefficients, each handed to `write` under
// a name of its own. Returns how many.
int writeJpegSeeds(
    const std::function<void(const std::string& name, const std::string& bytes)>& write);
