/*
 * Checks SortBilder against a plain exchange sort on random catalogues and against small orders
 * worked out by hand. The tests describe a catalogue as pairs of path and time text. sorted()
 * loads them into a Catalogue, sorts it and reads it back, so a path that parted from its time
 * would show. Equal times must keep their scan order, and the comparison with the plain sort
 * covers that as well.
 */
#include "catalogue/SortBilder.h"
#include "catalogue/DateToLong.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entry = std::pair<std::string, std::string>; // path, time text

catalogue::Catalogue catalogueOf(const std::vector<Entry>& entries) {
    catalogue::Catalogue c;
    for (const auto& [path, time] : entries) {
        // Slots run from 1 to BildCount, so the count is raised first and then names the new slot.
        ++c.BildCount;
        c.BildPath(c.BildCount) = path;
        c.BildTime(c.BildCount) = time;
    }
    return c;
}

std::vector<Entry> entriesOf(const catalogue::Catalogue& c) {
    std::vector<Entry> entries;
    for (int i = 1; i <= c.BildCount; ++i) {
        entries.emplace_back(c.BildPath(i), c.BildTime(i));
    }
    return entries;
}

// The exchange sort exactly as written down: both keys computed afresh at every comparison.
std::vector<Entry> plainExchangeSort(std::vector<Entry> e) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        // Written as i + 1 < size() because size() - 1 would wrap round to a huge number for an
        // empty list.
        for (std::size_t i = 0; i + 1 < e.size(); ++i) {
            const double next = catalogue::DateToLong(e[i + 1].second);
            const double current = catalogue::DateToLong(e[i].second);
            // Strictly greater, so equal keys are never exchanged. That keeps the sort stable and
            // also lets it end: with >= two equal entries would swap in every pass, and swapped
            // would never stay false.
            if (current > next) {
                std::swap(e[i].second, e[i + 1].second);
                std::swap(e[i].first, e[i + 1].first);
                swapped = true;
            }
        }
    }
    return e;
}

std::string timeText(int day, int month, int year, int hour, int minute, int second) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", day, month, year, hour,
                  minute, second);
    return text;
}

std::vector<Entry> sorted(const std::vector<Entry>& entries) {
    catalogue::Catalogue c = catalogueOf(entries);
    catalogue::SortBilder(c);
    return entriesOf(c);
}

TEST(SortBilderTest, MatchesThePlainExchangeSortOnRandomCatalogues) {
    // The fixed seed draws the same catalogues in each run, so the round number in a failure
    // message can be found again.
    std::mt19937 random(20261222);
    for (int round = 0; round < 300; ++round) {
        // The plain sort takes quadratic time, so rounds 0 to 294 stay at 60 entries or fewer and
        // just the last five may reach 1000.
        const int count = std::uniform_int_distribution<int>(0, round < 295 ? 60 : 1000)(random);
        // Few distinct times, so that many entries share one and stability matters.
        std::vector<std::string> times;
        const int distinct = std::uniform_int_distribution<int>(1, 12)(random);
        for (int t = 0; t < distinct; ++t) {
            // Days go up to 31 in every month, so dates like 31 February occur. That does no harm,
            // as the two results are only compared with each other.
            times.push_back(timeText(std::uniform_int_distribution<int>(1, 31)(random),
                                     std::uniform_int_distribution<int>(1, 12)(random),
                                     std::uniform_int_distribution<int>(1995, 2030)(random),
                                     std::uniform_int_distribution<int>(0, 23)(random),
                                     std::uniform_int_distribution<int>(0, 59)(random),
                                     std::uniform_int_distribution<int>(0, 59)(random)));
        }
        std::vector<Entry> entries;
        for (int i = 0; i < count; ++i) {
            const auto& time =
                times[std::uniform_int_distribution<std::size_t>(0, times.size() - 1)(random)];
            // The running number makes each path unique, so two entries with the same time can
            // still be told apart.
            entries.emplace_back("/f/" + std::to_string(i) + ".bmp", time);
        }
        ASSERT_EQ(sorted(entries), plainExchangeSort(entries)) << "round " << round;
    }
}

TEST(SortBilderTest, EqualTimesKeepScanOrder) {
    const std::string same = timeText(1, 5, 2010, 12, 0, 0);
    const std::vector<Entry> entries = {
        {"/f/z.bmp", same}, {"/f/late.jpg", timeText(1, 5, 2010, 12, 0, 1)}, {"/f/a.gif", same}};
    // z.bmp stays ahead of a.gif because it was scanned first, whatever the names say; late.jpg is
    // one second younger and goes last.
    EXPECT_EQ(sorted(entries), (std::vector<Entry>{entries[0], entries[2], entries[1]}));
}

TEST(SortBilderTest, ReversedCatalogueComesOutOldestFirst) {
    std::vector<Entry> entries;
    for (int i = 0; i < 1000; ++i) {
        // Each entry is older than the one before. Entry 0 is 2030 at 00:16:39 and entry 299 is
        // 2030 at 00:11:40; entry 300 drops to 2029 at 00:11:39, and entry 999 ends at 2027,
        // 00:00:00.
        entries.emplace_back(
            "/f/" + std::to_string(i) + ".jpg",
            timeText(1, 1, 2030 - i / 300, 0, (999 - i) / 60 % 60, (999 - i) % 60));
    }
    const std::vector<Entry> result = sorted(entries);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(result[static_cast<std::size_t>(i)], entries[static_cast<std::size_t>(999 - i)]);
    }
}

TEST(SortBilderTest, OrdersBySecondAndAcrossTheCentury) {
    const std::vector<Entry> entries = {{"/f/b", timeText(8, 6, 2001, 14, 3, 10)},
                                        {"/f/a", timeText(8, 6, 2001, 14, 3, 9)},
                                        {"/f/c", timeText(31, 12, 1999, 23, 59, 59)}};
    EXPECT_EQ(sorted(entries), (std::vector<Entry>{entries[2], entries[1], entries[0]}));
}

TEST(SortBilderTest, OneEntryAndNoEntryStayAsTheyAre) {
    EXPECT_EQ(sorted({}), std::vector<Entry>{});
    // The empty time text must come back unchanged too.
    const std::vector<Entry> one = {{"/f/a.bmp", ""}};
    EXPECT_EQ(sorted(one), one);
}

} // namespace
