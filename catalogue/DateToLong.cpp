#include "catalogue/DateToLong.h"

#include "host/convert/Conversions.h"

#include <string_view>

namespace catalogue {

namespace {

// The characters from position `first` (counted from 1), at most `count` of them; an empty text
// where the text ends before `first`.
std::string_view middle(std::string_view text, std::size_t first, std::size_t count) {
    if (first > text.size()) {
        return {};
    }
    return text.substr(first - 1, count);
}

// The last `count` characters, or the whole text when it is shorter.
std::string_view last(std::string_view text, std::size_t count) {
    return text.size() <= count ? text : text.substr(text.size() - count);
}

} // namespace

// The time text is taken by value: the key is computed on a copy of its own.
double DateToLong(std::string TheDate) { // NOLINT(performance-unnecessary-value-param)
    const std::string_view text(TheDate);
    const double year = host::textToNumber(middle(text, 7, 4)) - 2000;
    const double month = host::textToNumber(middle(text, 4, 2));
    const double day = host::textToNumber(text.substr(0, 2));
    const double hour = host::textToNumber(middle(text, 12, 2));
    const double minute = host::textToNumber(middle(text, 15, 2));
    const double second = host::textToNumber(last(text, 2));

    double key = minute * 60 + second;
    key += hour * 60 * 60;
    key += day * 24 * 60 * 60;
    key += month * 31 * 24 * 60 * 60;
    key += year * 366 * 31 * 24 * 60 * 60;
    return key;
}

} // namespace catalogue
