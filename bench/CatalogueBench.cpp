// Speed of building the catalogue: the time key, the ordering at its worst, and the scan.
#include "catalogue/BildFolder.h"
#include "catalogue/DateToLong.h"
#include "catalogue/ScanBilder.h"
#include "catalogue/SortBilder.h"

#include "tests/support/files/FilesIn.h"
#include "tests/support/files/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

void BM_DateToLong(benchmark::State& state) {
    const std::string text = "08.06.2001 14:03:09";
    for (auto _ : state) {
        // The result is otherwise unused, so DoNotOptimize keeps the compiler from dropping the
        // call.
        benchmark::DoNotOptimize(catalogue::DateToLong(text));
    }
}
BENCHMARK(BM_DateToLong);

void BM_SortBilderReversed1000(benchmark::State& state) {
    catalogue::Catalogue reversed;
    // Entries are numbered from 1, and BildCount grows before entry i is filled.
    for (int i = 1; i <= catalogue::BildLimit; ++i) {
        ++reversed.BildCount;
        char text[32];
        // Strictly decreasing times: the worst case, one pass per entry.
        const int seconds = catalogue::BildLimit - i;
        // Zero-padded fields keep every text the same width: 999 seconds becomes 00:16:39.
        std::snprintf(text, sizeof text, "01.01.2010 %02d:%02d:%02d", seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
        reversed.BildTime(i) = text;
        reversed.BildPath(i) = "/home/anna/Bilder/Urlaub/IMG_" + std::to_string(i) + ".jpg";
    }
    for (auto _ : state) {
        state.PauseTiming();
        // SortBilder reorders the catalogue it is given, so each iteration needs a fresh reversed
        // copy; without it, later iterations would time sorted input. The copying stays outside
        // the timing.
        catalogue::Catalogue c = reversed;
        state.ResumeTiming();
        catalogue::SortBilder(c);
        benchmark::DoNotOptimize(c.BildPath(1).data());
    }
}
BENCHMARK(BM_SortBilderReversed1000)->Unit(benchmark::kMillisecond);

void BM_ScanBilder1000Among2000(benchmark::State& state) {
    testsupport::TempFolder folder;
    const char* pictures[] = {"bmp", "dib", "jpg", "gif"};
    const char* others[] = {"txt", "png", "jpeg", "mp4"};
    // Writes 2000 one-byte files, 250 of each extension, with the two groups created alternately.
    for (int i = 0; i < 1000; ++i) {
        folder.write("IMG_" + std::to_string(i) + "." + pictures[i % 4], "x");
        folder.write("DOC_" + std::to_string(i) + "." + others[i % 4], "x");
    }
    testsupport::FilesIn files(folder.path());
    for (auto _ : state) {
        // A new catalogue each time keeps results from piling up; creating it and
        // determineBildFolder are timed along with the scan.
        catalogue::Catalogue c;
        catalogue::determineBildFolder(c, files);
        benchmark::DoNotOptimize(catalogue::ScanBilder(c, files));
    }
}
BENCHMARK(BM_ScanBilder1000Among2000)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
