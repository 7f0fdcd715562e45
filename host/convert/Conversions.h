#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// The decimal number at the start of `text`, after leading blanks, as a double; 0 when the text
// does not begin with a number (the empty text included). "08" gives 8.
double textToNumber(std::string_view text);

// The nearest 32-bit signed integer, an exact half going to the even one (100.5 -> 100,
// 101.5 -> 102). Throws std::overflow_error for NaN or a value outside the 32-bit range.
std::int32_t floatToInt32(float value);

} // namespace host
