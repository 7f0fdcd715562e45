#include "host/convert/Conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

namespace host {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Infinity for a number too large for a double, zero for one too small, as strtod gives them:
// from_chars leaves its result alone in both cases. Which one it is follows from the decimal
// exponent of the first significant digit of `number` (a whole decimal number, no '+').
double saturated(std::string_view number) {
    const bool negative = number.starts_with('-');
    if (negative) {
        number.remove_prefix(1);
    }
    const std::size_t exponentAt = std::min(number.find_first_of("eE"), number.size());
    const std::string_view digits = number.substr(0, exponentAt);
    const std::size_t point = std::min(digits.find('.'), digits.size());
    const std::size_t first = digits.find_first_not_of("0.");
    const long long lead = first < point ? static_cast<long long>(point - first - 1)
                                         : -static_cast<long long>(first - point);

    std::string_view exponentText = number.substr(std::min(exponentAt + 1, number.size()));
    if (exponentText.starts_with('+')) {
        exponentText.remove_prefix(1);
    }
    // An exponent too long for a long long still tells by its sign; one near its limits is held
    // within half of them, so that adding the lead cannot overflow.
    constexpr long long Far = std::numeric_limits<long long>::max() / 2;
    long long exponent = 0;
    if (std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent)
            .ec == std::errc::result_out_of_range) {
        exponent = exponentText.starts_with('-') ? -Far : Far;
    }
    exponent = std::clamp(exponent, -Far, Far);
    const double magnitude = lead + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

} // namespace

double textToNumber(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return 0.0;
    }
    text.remove_prefix(start);
    // from_chars takes a '-' but no '+'.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return 0.0;
        }
    }
    // A digit or a point must come first: from_chars would also read "inf" and "nan".
    const std::size_t lead = text.starts_with('-') ? 1 : 0;
    if (lead >= text.size() || !(isDigit(text[lead]) || text[lead] == '.')) {
        return 0.0;
    }
    // from_chars reads in the C locale whatever the user's locale says, hexadecimal only when
    // asked to, and gives the nearest double.
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        return saturated(text.substr(0, static_cast<std::size_t>(end - text.data())));
    }
    return value; // still 0 when there is no number, as in "." or "-."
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
