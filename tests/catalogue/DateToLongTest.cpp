#include "catalogue/DateToLong.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KeyCase {
    std::string text;
    double key;
};

class DateToLongKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(DateToLongKeys, ComputesTheKey) {
    EXPECT_EQ(catalogue::DateToLong(GetParam().text), GetParam().key) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateToLongKeys,
    testing::Values(KeyCase{"08.06.2001 14:03:09", 997'106'589.0},
                    KeyCase{"31.12.1999 23:59:59", -945'388'801.0},
                    KeyCase{"08.06.2001", 997'056'001.0}, KeyCase{"", -1'960'588'800'000.0},
                    KeyCase{"01.01.2000 00:00:00", 86'400.0 + 2'678'400.0},
                    // Three years on: beyond the range of a 32-bit integer.
                    KeyCase{"01.01.2003 00:00:00", 3 * 980'294'400.0 + 2'764'800.0},
                    // Too short for most fields: the day and the second both read "1".
                    KeyCase{"1", 86'401.0 - 1'960'588'800'000.0},
                    // The hour is also the last two characters, read as the second.
                    KeyCase{"08.06.2001 14", 997'056'000.0 + 14 * 3'600.0 + 14.0}));

TEST(DateToLongTest, GrowsWithTheTimeAcrossEveryBoundary) {
    const char* ordered[] = {
        "31.12.1999 23:59:59", "01.01.2000 00:00:00", "01.01.2000 00:00:01", "01.01.2000 00:01:00",
        "01.01.2000 01:00:00", "02.01.2000 00:00:00", "31.01.2000 23:59:59", "01.02.2000 00:00:00",
        "31.12.2000 23:59:59", "01.01.2001 00:00:00", "28.02.2038 12:00:00", "01.01.2100 00:00:00",
    };
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(catalogue::DateToLong(ordered[i]), catalogue::DateToLong(ordered[i + 1]))
            << ordered[i] << " / " << ordered[i + 1];
    }
    EXPECT_EQ(catalogue::DateToLong("31.01.2000 23:59:59") + 1,
              catalogue::DateToLong("01.02.2000 00:00:00"));
}

} // namespace
