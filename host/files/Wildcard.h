#pragma once

#include <string_view>

namespace host {

// Whether `name` matches `pattern`, where "*" stands for any run of characters and "?" for any
// one character, ignoring the case of ASCII letters.
bool wildcardMatches(std::string_view pattern, std::string_view name);

// Orders names by their ASCII-lower-case form; names that differ only in case by their bytes,
// so the order is the same on every run.
bool nameOrderLess(std::string_view a, std::string_view b);

} // namespace host
