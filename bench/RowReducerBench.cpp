// Reducing a decoded picture to its draw size, on the sizes a 1920x1080 screen asks for: a
// 40000x30000 JPEG decoded at 1/8 (5000x3750) and a 6000x4000 one at 3/8 (2250x1500).
//
// - Reduce: the row reducer, fed four rows at a time as the JPEG decoder hands them out, against
//   QImage::scaled(SmoothTransformation) on the same whole image in memory.
// - Display: the rows arriving from a decoder, four at a time, either written into a whole image
//   that is then scaled by Qt (what the loader did), or into a four-row band that the reducer
//   takes. This adds the whole image's allocation and first touch to Qt's side.
//
// Qt spreads its scaling over a thread pool, so both the wall time and `cpu_ms`, the process's
// CPU time over all threads, are reported. `peak_MiB` is the most resident memory added during
// one run (VmHWM), besides the input.
#include "tests/support/memory/ProcessMemory.h"

#include "host/picture/RowReducer.h"

#include "tests/support/pictures/PictureFiles.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <ctime>

#include <malloc.h>
#include <vector>

namespace {

constexpr int RowsPerBand = 4;
// The decoder's rows repeat a photo-like strip this high, so that making them costs no more than
// copying them.
constexpr int StripRows = 64;

double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs `reduce` once per iteration, and reports its CPU time per iteration and its peak memory.
template <class Reduce>
void measure(benchmark::State& state, Reduce reduce) {
    // Freed memory that the allocator still holds would hide what the run needs.
    malloc_trim(0);
    testsupport::resetPeakResident();
    const long residentBefore = testsupport::statusKilobytes("VmRSS");
    benchmark::DoNotOptimize(reduce().constBits());
    state.counters["peak_MiB"] =
        testsupport::mebibytes(testsupport::statusKilobytes("VmHWM") - residentBefore);

    const double cpuBefore = processCpuMilliseconds();
    for (auto _ : state) {
        QImage reduced = reduce();
        benchmark::DoNotOptimize(reduced.constBits());
    }
    state.counters["cpu_ms"] =
        (processCpuMilliseconds() - cpuBefore) / static_cast<double>(state.iterations());
}

void BM_Reduce_RowReducer(benchmark::State& state, QSize sourceSize, QSize target) {
    const QImage source = testsupport::photoLikeImage(sourceSize.width(), sourceSize.height());
    measure(state, [&] {
        host::RowReducer reducer(source.size(), target);
        for (int y = 0; y < source.height(); y += RowsPerBand) {
            reducer.addRows(source.constScanLine(y), source.bytesPerLine(),
                            std::min(RowsPerBand, source.height() - y));
        }
        return reducer.takeImage();
    });
}

void BM_Reduce_QtSmoothScaled(benchmark::State& state, QSize sourceSize, QSize target) {
    const QImage source = testsupport::photoLikeImage(sourceSize.width(), sourceSize.height());
    measure(state,
            [&] { return source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); });
}

// What a decoder writes: row y of the picture into `row`.
class DecodedRows {
  public:
    explicit DecodedRows(QSize size)
        : size_(size), strip_(testsupport::photoLikeImage(size.width(), StripRows)) {}

    QSize size() const { return size_; }

    void write(int y, uchar* row) const {
        std::memcpy(row, strip_.constScanLine(y % StripRows),
                    static_cast<std::size_t>(size_.width()) * 4);
    }

  private:
    QSize size_;
    QImage strip_;
};

void BM_Display_RowReducer(benchmark::State& state, QSize sourceSize, QSize target) {
    const DecodedRows decoded(sourceSize);
    measure(state, [&] {
        const qsizetype stride = sourceSize.width() * 4;
        std::vector<uchar> band(static_cast<std::size_t>(stride) * RowsPerBand);
        host::RowReducer reducer(sourceSize, target);
        for (int y = 0; y < sourceSize.height(); y += RowsPerBand) {
            const int rows = std::min(RowsPerBand, sourceSize.height() - y);
            for (int k = 0; k < rows; ++k) {
                decoded.write(y + k, band.data() + k * stride);
            }
            reducer.addRows(band.data(), stride, rows);
        }
        return reducer.takeImage();
    });
}

void BM_Display_WholeImageThenQt(benchmark::State& state, QSize sourceSize, QSize target) {
    const DecodedRows decoded(sourceSize);
    measure(state, [&] {
        QImage whole(sourceSize, QImage::Format_RGB32);
        for (int y = 0; y < sourceSize.height(); ++y) {
            decoded.write(y, whole.scanLine(y));
        }
        return whole.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}

#define REDUCTION_BENCHMARKS(function)                                                             \
    BENCHMARK_CAPTURE(function, 5000x3750_to_1417x1063, QSize(5000, 3750), QSize(1417, 1063))      \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime();                                                                           \
    BENCHMARK_CAPTURE(function, 2250x1500_to_1594x1063, QSize(2250, 1500), QSize(1594, 1063))      \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime()

REDUCTION_BENCHMARKS(BM_Reduce_RowReducer);
REDUCTION_BENCHMARKS(BM_Reduce_QtSmoothScaled);
REDUCTION_BENCHMARKS(BM_Display_RowReducer);
REDUCTION_BENCHMARKS(BM_Display_WholeImageThenQt);

} // namespace

BENCHMARK_MAIN();
