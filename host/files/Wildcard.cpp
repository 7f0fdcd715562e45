/*
 * Decides which file names a wildcard pattern selects and how names are ordered. Both functions
 * fold case through lower, which changes only the letters A to Z, so the user's locale has no
 * influence.
 */
#include "host/files/Wildcard.h"

#include <algorithm>

namespace host {

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool wildcardMatches(std::string_view pattern, std::string_view name) {
    // Iterative matching with one backtrack point for the last "*": linear in practice and
    // never recursive, whatever the name holds.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            // The last star takes in one more character and matching resumes behind it. For
            // "*.bmp" and "a.b.bmp" the try at the first point fails on "m" against ".", and the
            // star grows until it covers "a.b".
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up here, and only stars can match nothing.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool nameOrderLess(std::string_view a, std::string_view b) {
    const auto folded = [](char x, char y) { return lower(x) < lower(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) {
        return true;
    }
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) {
        return false;
    }
    return a < b;
}

} // namespace host
