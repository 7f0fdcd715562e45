// The catalogue's order where the local clock changes: a real folder, scanned and ordered in a
// zone with summer time.
#include "catalogue/BildFolder.h"
#include "catalogue/ScanBilder.h"
#include "catalogue/SortBilder.h"

#include "tests/support/files/FilesIn.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/files/TimeZone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct File {
    const char* name;
    std::time_t seconds; // since 1970, UTC
};

struct ClockChange {
    const char* name;
    const char* zone;
    // Oldest first; names in another order, so that the listing's order cannot pass for it.
    std::vector<File> files;
};

void PrintTo(const ClockChange& change, std::ostream* out) {
    *out << change.name;
}

class ClockChangeOrderTest : public testing::TestWithParam<ClockChange> {};

TEST_P(ClockChangeOrderTest, FilesAreOrderedByTheirRealTimes) {
    const ClockChange& change = GetParam();
    const testsupport::ScopedTimeZone zone(change.zone);
    // The zone must really have summer time here, or the case would prove nothing.
    ASSERT_NE(testsupport::utcOffsetAt(change.files.front().seconds),
              testsupport::utcOffsetAt(change.files.back().seconds))
        << change.zone << " is not installed";

    const testsupport::TempFolder folder;
    std::vector<std::string> expected;
    for (const File& file : change.files) {
        testsupport::setModificationTime(folder.write(file.name, "x"), file.seconds);
        expected.push_back(folder / file.name);
    }
    testsupport::FilesIn files(folder.path());
    catalogue::Catalogue c;
    catalogue::determineBildFolder(c, files);
    catalogue::ScanBilder(c, files);
    catalogue::SortBilder(c);

    std::vector<std::string> order;
    for (int i = 1; i <= c.BildCount; ++i) {
        order.push_back(c.BildPath(i));
    }
    EXPECT_EQ(order, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, ClockChangeOrderTest,
    testing::Values(
        // 29 October 2023: at 03:00 summer time (01:00 UTC) the clock goes back to 02:00, so
        // 02:00 to 03:00 comes twice. Files of the same second keep their scan order.
        ClockChange{"BerlinEndOfSummerTime",
                    "Europe/Berlin",
                    {{"f.bmp", 1'698'535'800},   // 01:30 summer time
                     {"e.bmp", 1'698'539'400},   // 02:30 summer time
                     {"d.bmp", 1'698'541'199},   // 02:59:59 summer time
                     {"c.bmp", 1'698'541'200},   // 02:00 winter time
                     {"b.bmp", 1'698'542'100},   // 02:15 winter time
                     {"a.gif", 1'698'542'100},   // the same second, listed after the bmp files
                     {"g.bmp", 1'698'546'600}}}, // 03:30 winter time
        // 26 March 2023: at 02:00 winter time the clock goes forward to 03:00.
        ClockChange{"BerlinStartOfSummerTime",
                    "Europe/Berlin",
                    {{"c.bmp", 1'679'792'399},   // 01:59:59 winter time
                     {"b.bmp", 1'679'792'400},   // 03:00 summer time
                     {"a.bmp", 1'679'794'200}}}, // 03:30 summer time
        // 5 November 2023: at 02:00 daylight time the clock goes back to 01:00.
        ClockChange{"NewYorkEndOfDaylightTime",
                    "America/New_York",
                    {{"c.jpg", 1'699'162'200},    // 01:30 daylight time
                     {"b.jpg", 1'699'164'900},    // 01:15 standard time
                     {"a.jpg", 1'699'165'800}}}), // 01:30 standard time
    [](const testing::TestParamInfo<ClockChange>& row) { return std::string(row.param.name); });

} // namespace
