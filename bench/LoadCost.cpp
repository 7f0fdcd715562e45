/*
 * Times the loading of a picture file at the size that fits a screen area, and measures the
 * resident memory this adds.
 */
#include "bench/LoadCost.h"

#include "host/picture/FilePictureLoader.h"
#include "tests/support/memory/ProcessMemory.h"

#include <algorithm>
#include <filesystem>

#include <malloc.h>

namespace benchsupport {

QSize fittedToScreen(QSize natural, QSize area) {
    // The smaller ratio keeps both sides within the area, and above 1 it enlarges. For 6000x4000
    // in 1903x1063 it is 0.266, not 0.317, so the width becomes 1594.
    const double scale = std::min(static_cast<double>(area.width()) / natural.width(),
                                  static_cast<double>(area.height()) / natural.height());
    // Truncation can reach 0 for a very thin picture: 40000x10 in 1903x1063 gets a height of 0.48,
    // raised to 1.
    return {std::max(1, static_cast<int>(natural.width() * scale)),
            std::max(1, static_cast<int>(natural.height() * scale))};
}

void measureLoad(benchmark::State& state, const std::string& path, QSize area) {
    host::FilePictureLoader loader;
    double peakAbove = 0;
    for (auto _ : state) {
        // Memory freed earlier goes back to the system, so that the load's own shows.
        malloc_trim(0);
        // Otherwise VmHWM could still hold an earlier iteration's peak.
        testsupport::resetPeakResident();
        const long before = testsupport::statusKilobytes("VmRSS");
        try {
            benchmark::DoNotOptimize(
                loader.load(path, [area](QSize natural) { return fittedToScreen(natural, area); }));
        } catch (const host::PictureLoadError&) {
            // The placard: what the claims and bombs must come to.
        }
        // Keeps the worst iteration, not the mean.
        peakAbove = std::max(
            peakAbove, testsupport::mebibytes(testsupport::statusKilobytes("VmHWM") - before));
    }
    state.counters["peak_MiB_above_idle"] = peakAbove;
    state.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}

} // namespace benchsupport
