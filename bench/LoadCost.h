#pragma once

// What one display of a file costs, as the content cost benchmarks measure it.

#include "host/picture/Picture.h"

#include <QSize>

#include <benchmark/benchmark.h>

#include <string>

namespace benchsupport {

// The fit area of a 1920 by 1080 window: the size a picture of `natural` is drawn at there.
QSize fittedToScreen(QSize natural);

// Loads `path` through the file loader for a 1920 by 1080 screen at every iteration, the placard
// counting as a result like a picture. Adds the counters peak_MiB_above_idle (the most resident
// memory one load held above what the process held before it) and file_KiB.
void measureLoad(benchmark::State& state, const std::string& path);

} // namespace benchsupport
