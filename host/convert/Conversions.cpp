#include "host/convert/Conversions.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace host {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t digitsFrom(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    return at;
}

// The length of the decimal number at the start of `text`: an optional '-', digits with at most
// one point among them (one digit at least), then an exponent if it has digits. Nothing else is
// read, so that strtod takes neither "inf", "nan" nor hexadecimal.
std::size_t decimalLength(std::string_view text) {
    const std::size_t sign = text.starts_with('-') ? 1 : 0;
    std::size_t end = digitsFrom(text, sign);
    bool anyDigit = end > sign;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fraction = end + 1;
        end = digitsFrom(text, fraction);
        anyDigit = anyDigit || end > fraction;
    }
    if (!anyDigit) {
        return 0;
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        const std::size_t exponentEnd = digitsFrom(text, exponent);
        if (exponentEnd > exponent) {
            end = exponentEnd;
        }
    }
    return end;
}

// The C locale, whatever the user's: Qt sets the user's at start, and a German one reads a
// comma as the decimal point.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

} // namespace

double textToNumber(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return 0.0;
    }
    text.remove_prefix(start);
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return 0.0;
        }
    }
    const std::size_t length = decimalLength(text);
    if (length == 0) {
        return 0.0;
    }
    // Whole numbers of up to 15 digits, all that the time key's fields hold, are exact as a
    // double: read them here, at a third of strtod's cost.
    const std::string_view decimal = text.substr(0, length);
    const std::size_t sign = decimal.starts_with('-') ? 1 : 0;
    if (length - sign <= 15 && digitsFrom(decimal, sign) == length) {
        long long whole = 0;
        for (const char digit : decimal.substr(sign)) {
            whole = whole * 10 + (digit - '0');
        }
        return sign != 0 ? -static_cast<double>(whole) : static_cast<double>(whole);
    }
    // strtod gives the nearest double, infinity for a number too large and zero (or the nearest
    // subnormal) for one too small, however many digits the text has.
    const std::string number(decimal);
    return strtod_l(number.c_str(), nullptr, cLocale());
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
