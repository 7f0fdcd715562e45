#pragma once

// What one display of a file costs, as the content cost benchmarks measure it.

#include "host/picture/Picture.h"

#include <QSize>

#include <benchmark/benchmark.h>

#include <string>

namespace benchsupport {

// The fit areas of a window on a 1920 by 1080 and on a 1280 by 800 screen.
inline constexpr QSize FullHdFitArea(1903, 1063);
inline constexpr QSize WxgaFitArea(1263, 783);

// The size a picture of `natural` is drawn at in `area` (a 1920 by 1080 screen's when not given).
QSize fittedToScreen(QSize natural, QSize area = FullHdFitArea);

// Loads `path` through the file loader for a screen (its fit area `area`) at every iteration,
// the placard counting as a result like a picture. Adds the counters peak_MiB_above_idle (the
// most resident memory one load held above what the process held before it) and file_KiB.
void measureLoad(benchmark::State& state, const std::string& path, QSize area = FullHdFitArea);

} // namespace benchsupport
