#include "host/convert/Conversions.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <locale.h>
#include <stdlib.h>

namespace host {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the longest prefix of `text` that is a decimal number: sign, digits, an optional
// fraction and an optional exponent. 0 when there is no digit before the exponent.
std::size_t numberLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    return i;
}

} // namespace

double textToNumber(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return 0.0;
    }
    text.remove_prefix(start);
    const std::size_t length = numberLength(text);
    if (length == 0) {
        return 0.0;
    }
    // Plain digits, as in every field of a time text, are exact as a double when there are
    // at most 15 of them: add them up directly.
    const std::string_view prefix = text.substr(0, length);
    if (length <= 15 && prefix.find_first_not_of("0123456789") == std::string_view::npos) {
        double value = 0;
        for (const char digit : prefix) {
            value = value * 10 + (digit - '0');
        }
        return value;
    }
    // Anything else is parsed in the C locale: the decimal point is always ".", whatever the user's
    // locale says. strtod gives the nearest double, infinity or zero for what a double cannot hold.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string number(prefix);
    return strtod_l(number.c_str(), nullptr, cLocale);
}

std::int32_t floatToInt32(float value) {
    // nearbyint rounds in the current mode, which is to nearest with halves to even.
    const double rounded = std::nearbyint(static_cast<double>(value));
    if (!(rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))) {
        throw std::overflow_error("value " + std::to_string(value) +
                                  " does not fit a 32-bit integer");
    }
    return static_cast<std::int32_t>(rounded);
}

} // namespace host
