/*
 * Pins down how text becomes a number and how a float becomes a 32-bit integer. Tables of cases
 * cover the ordinary inputs of both conversions, while separate tests cover the decimal point
 * under another locale, overflow and underflow, very long digit strings and floats that do not
 * fit. The locale test changes the locale and environment of the whole process and puts them back
 * at its end.
 */
#include "host/convert/Conversions.h"

#include "tests/support/files/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TextCase {
    std::string text;
    double number;
};

class TextToNumber : public testing::TestWithParam<TextCase> {};

TEST_P(TextToNumber, ReadsTheNumberAtTheStart) {
    EXPECT_EQ(host::textToNumber(GetParam().text), GetParam().number)
        << '"' << GetParam().text << '"';
}

// The longest valid number at the start counts, and text without one gives 0. An exponent needs
// digits: "1e" and "1e+" both give 1. Only spaces may come first, so a tab gives 0, and at most
// one sign is taken. Hexadecimal, binary exponents, infinities and NaN are not read as such:
// "0x10" stops after its 0 and "1p3" after its 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToNumber,
    testing::Values(TextCase{"08", 8}, TextCase{"", 0}, TextCase{" ", 0}, TextCase{"2001", 2001},
                    TextCase{"  12", 12}, TextCase{"12 ", 12}, TextCase{"ab", 0}, TextCase{":5", 0},
                    TextCase{"1.5x", 1.5}, TextCase{".5", 0.5}, TextCase{"-3", -3},
                    TextCase{"+4", 4}, TextCase{"-", 0}, TextCase{".", 0}, TextCase{"1e3", 1000},
                    TextCase{"1e", 1}, TextCase{"2e-1", 0.2}, TextCase{"0", 0}, TextCase{"7.", 7},
                    TextCase{"3:", 3}, TextCase{"\t5", 0}, TextCase{"1E3", 1000},
                    TextCase{"1e+", 1}, TextCase{"1e+2", 100}, TextCase{"+.5", 0.5},
                    TextCase{"+-4", 0}, TextCase{"++4", 0}, TextCase{"-+4", 0}, TextCase{"+", 0},
                    TextCase{"0x10", 0}, TextCase{"1p3", 1}, TextCase{"inf", 0},
                    TextCase{"-infinity", 0}, TextCase{"nan", 0}, TextCase{"+nan", 0}));

// Builds a locale named "comma" in `folder` whose decimal point is a comma: a machine need not
// have any such locale installed. Only its numbers are defined, which is all the test needs.
void buildCommaLocale(const testsupport::TempFolder& folder) {
    const std::string source = folder.write("comma.src", "LC_NUMERIC\n"
                                                         "decimal_point \",\"\n"
                                                         "thousands_sep \".\"\n"
                                                         "grouping 3;3\n"
                                                         "END LC_NUMERIC\n");
    // A target with a slash makes localedef write to that path instead of the system's locale
    // archive. Its last part is the name that setlocale is given later.
    const std::string target = folder / "comma";
    // localedef warns about the categories left out (and says so in its status): silence it.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The -c option has the locale written in spite of the warnings.
    const char* argv[] = {"localedef", "-c", "-i", source.c_str(), target.c_str(), nullptr};
    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, "localedef", &quiet, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&quiet);
    // A failed ASSERT leaves only this helper, not the test that called it; the test's own check
    // of setlocale then stops it.
    ASSERT_EQ(spawned, 0) << "localedef not started";
    // The exit status is not examined, because the warnings alone can make it nonzero. Waiting
    // matters all the same: the locale must be complete before it is loaded.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
}

TEST(TextToNumberTest, DecimalPointIsAPointInEveryLocale) {
    const testsupport::TempFolder folder;
    buildCommaLocale(folder);
    // Copied into a string, since a later setlocale call may overwrite the text returned here.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ::setenv("LOCPATH", folder.path().c_str(), 1);
    // glibc looks for the locale in the folder named by LOCPATH, so the variable has to be set
    // first.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "comma"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    EXPECT_EQ(host::textToNumber("1.25"), 1.25);
    // The comma ends the number even while it is the locale's decimal point, leaving 1.
    EXPECT_EQ(host::textToNumber("1,25"), 1);
    EXPECT_EQ(host::textToNumber("2.5e3"), 2500);

    std::setlocale(LC_NUMERIC, previous.c_str());
    ::unsetenv("LOCPATH");
}

// Overflow gives an infinity with the number's sign, and underflow gives zero. The exponent itself
// may be too large for a 64-bit integer, or become so once the digits are counted in:
// 93e9223372036854775807 is 9.3 times ten to a power one higher than the largest long long.
TEST(TextToNumberTest, HugeAndTinyNumbersSaturate) {
    EXPECT_EQ(host::textToNumber("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(host::textToNumber("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(host::textToNumber("1e-999"), 0.0);
    // Negative and positive zero compare equal, so the sign of the zero is left open here.
    EXPECT_EQ(host::textToNumber("-1e-999"), 0.0);
    EXPECT_EQ(host::textToNumber("1e+999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(host::textToNumber("1e99999999999999999999"),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(host::textToNumber("1e-99999999999999999999"), 0.0);
    // Exponents at the very limits of a long long, past which the digits before them push.
    EXPECT_EQ(host::textToNumber("93e9223372036854775807"),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(host::textToNumber("0.001e-9223372036854775808"), 0.0);
    EXPECT_EQ(host::textToNumber("1.8e308"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(host::textToNumber("1.7976931348623157e308"), std::numeric_limits<double>::max());
    // The smallest positive double is about 4.94e-324, and 4e-324 lies nearer to it than to zero.
    EXPECT_EQ(host::textToNumber("4e-324"), std::numeric_limits<double>::denorm_min());
}

TEST(TextToNumberTest, LongNumbersGiveTheNearestDouble) {
    const std::string zeros(400, '0');
    EXPECT_EQ(host::textToNumber("12345678901234567890123"), 12345678901234567890123.0);
    EXPECT_EQ(host::textToNumber("0.1000000000000000055511151231257827"), 0.1);
    EXPECT_EQ(host::textToNumber("1" + zeros), std::numeric_limits<double>::infinity());
    EXPECT_EQ(host::textToNumber("-1" + zeros), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(host::textToNumber("0." + zeros + "1"), 0.0);
    // Many digits and an exponent that brings them back into range.
    EXPECT_EQ(host::textToNumber("1" + zeros + "e-400"), 1.0);
    // The 1 stands at the 401st decimal place, so the value is 1e-401 times 1e500, which is 1e99.
    // Neither the digits nor the exponent may be judged out of range alone.
    EXPECT_EQ(host::textToNumber("0." + zeros + "1e500"), 1e99);
    EXPECT_EQ(host::textToNumber("1" + zeros + "e-1000"), 0.0);
    EXPECT_EQ(host::textToNumber("0." + zeros + "1e1000"), std::numeric_limits<double>::infinity());
}

struct RoundCase {
    float value;
    std::int32_t rounded;
};

class FloatToInt32 : public testing::TestWithParam<RoundCase> {};

TEST_P(FloatToInt32, RoundsToNearestWithHalvesToEven) {
    EXPECT_EQ(host::floatToInt32(GetParam().value), GetParam().rounded) << GetParam().value;
}

// Halves go to the even neighbour: 100.5 gives 100, but 101.5 gives 102. These values are exact as
// floats, so they are true ties.
INSTANTIATE_TEST_SUITE_P(Cases, FloatToInt32,
                         testing::Values(RoundCase{100.5f, 100}, RoundCase{101.5f, 102},
                                         RoundCase{100.4f, 100}, RoundCase{100.6f, 101},
                                         RoundCase{0.5f, 0}, RoundCase{-0.5f, 0},
                                         RoundCase{-1.5f, -2}, RoundCase{2.5f, 2},
                                         RoundCase{66.666664f, 67}, RoundCase{783.0f, 783}));

TEST(FloatToInt32Test, ValuesOutsideTheRangeFail) {
    // The largest 32-bit integer is 2,147,483,647, so three thousand million is out of range on
    // either side.
    EXPECT_THROW(host::floatToInt32(3e9f), std::overflow_error);
    EXPECT_THROW(host::floatToInt32(-3e9f), std::overflow_error);
    EXPECT_THROW(host::floatToInt32(std::nanf("")), std::overflow_error);
    EXPECT_THROW(host::floatToInt32(std::numeric_limits<float>::infinity()), std::overflow_error);
}

} // namespace
