#pragma once

#include <string>

namespace catalogue {

// The time key of a time text "dd.mm.yyyy hh:mm:ss": seconds on a scale where every month has 31
// days and every year 366 * 31 days, with the year 2000 as year zero. Grows with the time; only
// for comparing. Fields the text is too short for count 0.
double DateToLong(std::string TheDate);

} // namespace catalogue
