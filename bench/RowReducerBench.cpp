// Speed of reducing a decoded picture to its draw size: the row reducer, fed four rows at a time
// as the JPEG decoder hands them out, against QImage::scaled(SmoothTransformation) of the whole
// image, on the sizes a 1920x1080 screen asks for. Qt spreads its scaling over a thread pool, so
// the wall time is the measure and `cpu_ms` adds the process's CPU time over all threads.
#include "host/picture/RowReducer.h"

#include "tests/support/PictureFiles.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <ctime>

namespace {

constexpr int RowsPerBand = 4;

double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs `reduce` once per iteration and reports the process CPU time it took per iteration.
template <class Reduce>
void measure(benchmark::State& state, Reduce reduce) {
    const double cpuBefore = processCpuMilliseconds();
    for (auto _ : state) {
        QImage reduced = reduce();
        benchmark::DoNotOptimize(reduced.constBits());
    }
    state.counters["cpu_ms"] = benchmark::Counter((processCpuMilliseconds() - cpuBefore) /
                                                  static_cast<double>(state.iterations()));
}

QImage reducedInBands(const QImage& source, QSize target) {
    host::RowReducer reducer(source.size(), target);
    for (int y = 0; y < source.height(); y += RowsPerBand) {
        reducer.addRows(source.constScanLine(y), source.bytesPerLine(),
                        std::min(RowsPerBand, source.height() - y));
    }
    return reducer.takeImage();
}

void BM_RowReducer(benchmark::State& state, QSize sourceSize, QSize target) {
    const QImage source = testsupport::photoLikeImage(sourceSize.width(), sourceSize.height());
    measure(state, [&] { return reducedInBands(source, target); });
}

void BM_QtSmoothScaled(benchmark::State& state, QSize sourceSize, QSize target) {
    const QImage source = testsupport::photoLikeImage(sourceSize.width(), sourceSize.height());
    measure(state,
            [&] { return source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); });
}

// A 40000x30000 JPEG decoded at 1/8, fitted to 1903x1063; and a 6000x4000 one at 3/8.
BENCHMARK_CAPTURE(BM_RowReducer, 5000x3750_to_1417x1063, QSize(5000, 3750), QSize(1417, 1063))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_QtSmoothScaled, 5000x3750_to_1417x1063, QSize(5000, 3750), QSize(1417, 1063))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RowReducer, 2250x1500_to_1594x1063, QSize(2250, 1500), QSize(1594, 1063))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_QtSmoothScaled, 2250x1500_to_1594x1063, QSize(2250, 1500), QSize(1594, 1063))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
