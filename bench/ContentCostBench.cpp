// What a display costs when the file holds less than it claims or more than the screen shows:
// a few hundred bytes claiming 65500 by 65500 pixels, a 40000 by 30000 baseline panorama, and
// files cut off part of the way. Time per load, and the peak resident memory of one load above
// what the process held before it (VmHWM, reset before each load), for a 1920 by 1080 screen.
#include "bench/ProcessMemory.h"
#include "host/picture/FilePictureLoader.h"
#include "tests/support/JpegBytes.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TempFolder.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include <malloc.h>

namespace {

// The fit area of a 1920 by 1080 window.
QSize fitted(QSize natural) {
    const double scale = std::min(1903.0 / natural.width(), 1063.0 / natural.height());
    return {std::max(1, static_cast<int>(natural.width() * scale)),
            std::max(1, static_cast<int>(natural.height() * scale))};
}

struct Files {
    testsupport::TempFolder folder;
    std::string claim;
    std::string panorama;
    std::string whole;
    std::string cutAtATenth;
    std::string cutInHalf;

    Files() {
        const std::string small = testsupport::encodeJpeg(testsupport::photoLikeImage(32, 32, 3));
        claim = folder.write("claim.jpg", testsupport::withFrameSize(small, 65500, 65500));
        // Bands of colour with a grain: cheap to write, not to compress away.
        const QSize big(40000, 30000);
        panorama = folder.write("panorama.jpg",
                                testsupport::encodeJpegRows(
                                    big,
                                    [](int y, uchar* rgb) {
                                        for (int x = 0; x < 40000; ++x) {
                                            rgb[3 * x] = static_cast<uchar>(x / 157 + y % 7);
                                            rgb[3 * x + 1] = static_cast<uchar>(y / 118 + x % 5);
                                            rgb[3 * x + 2] = static_cast<uchar>((x + y) / 275);
                                        }
                                    },
                                    {.quality = 60}));
        const std::string photo = testsupport::encodeJpeg(testsupport::photoLikeImage(6000, 4000));
        const std::size_t data = testsupport::firstScanDataOffset(photo);
        whole = folder.write("whole.jpg", photo);
        cutAtATenth = folder.write("tenth.jpg", photo.substr(0, data + (photo.size() - data) / 10));
        cutInHalf = folder.write("half.jpg", photo.substr(0, data + (photo.size() - data) / 2));
    }
};

Files& files() {
    static Files made;
    return made;
}

void BM_Load(benchmark::State& state, const std::string Files::*file) {
    const std::string& path = files().*file;
    host::FilePictureLoader loader;
    double peakAbove = 0;
    for (auto _ : state) {
        // Memory freed earlier goes back to the system, so that the load's own shows.
        malloc_trim(0);
        benchsupport::resetPeakResident();
        const long before = benchsupport::statusKilobytes("VmRSS");
        try {
            benchmark::DoNotOptimize(loader.load(path, fitted));
        } catch (const host::PictureLoadError&) {
            // The placard: what the claim must come to.
        }
        peakAbove = std::max(
            peakAbove, benchsupport::mebibytes(benchsupport::statusKilobytes("VmHWM") - before));
    }
    state.counters["peak_MiB_above_idle"] = peakAbove;
}

BENCHMARK_CAPTURE(BM_Load, Claim65500x65500, &Files::claim)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, BaselinePanorama40000x30000, &Files::panorama)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Baseline6000x4000Whole, &Files::whole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Baseline6000x4000CutAtATenth, &Files::cutAtATenth)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Baseline6000x4000CutInHalf, &Files::cutInHalf)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
