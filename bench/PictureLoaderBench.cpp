// Speed of loading a picture for a 1920x1080-class screen: the loader on each kind of file, and
// for the large JPEGs the alternatives it was measured against (Qt's own scaled read, a full
// decode scaled afterwards, and libjpeg's djpeg at the same DCT scale).
#include "host/picture/FilePictureLoader.h"
#include "host/picture/jpeg/JpegScale.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/BmpVariants.h"
#include "tests/support/pictures/ImageCompare.h"
#include "tests/support/pictures/PictureFiles.h"

#include <benchmark/benchmark.h>

#include <QImageReader>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The fit area of a maximised window on a 1920x1080 screen.
const QSize FitArea(1903, 1063);

// The height limits a 3:2 picture: 6000x4000 gives 1063 * 6000 / 4000 = 1594, so 1594x1063.
// Smaller pictures are enlarged: 640x480 becomes 1417x1063.
QSize fitted(QSize natural) {
    return natural.scaled(FitArea, Qt::KeepAspectRatio);
}

// The benchmark pictures, written once on first use.
class Pictures {
  public:
    // An unknown name throws std::out_of_range from at(). The returned reference stays valid for
    // the whole run, because the map is not changed after construction.
    static const std::string& path(const std::string& name) { return instance().paths_.at(name); }

  private:
    // The first lookup writes all the files, whichever one it asks for. The benchmarks look up
    // their path before their loop, so this cost is not timed.
    Pictures() {
        const QImage photo = testsupport::photoLikeImage(6000, 4000);
        paths_["jpeg6000"] =
            testsupport::writeJpeg(folder_, "baseline.jpg", photo, {.quality = 90});
        paths_["progressive6000"] = testsupport::writeJpeg(folder_, "progressive.jpg", photo,
                                                           {.quality = 90, .progressive = true});
        paths_["bmp4000"] =
            testsupport::writeBmp(folder_, "large.bmp", testsupport::photoLikeImage(4000, 3000));
        paths_["gif1600"] =
            testsupport::writeGif(folder_, "photo.gif", {testsupport::photoLikeImage(1600, 1200)});
        paths_["jpeg640"] =
            testsupport::writeJpeg(folder_, "small.jpg", testsupport::photoLikeImage(640, 480));
        // 256 colours, run-length encoded; and interlaced.
        const QImage paletted = testsupport::photoLikeImage(4000, 3000)
                                    .convertToFormat(QImage::Format_Indexed8)
                                    .convertToFormat(QImage::Format_RGB32);
        // The trip through Indexed8 left at most 256 different colours in an image that is RGB32
        // again, so 8 bits per pixel can hold it.
        paths_["rle4000"] = folder_.write(
            "rle.bmp", testsupport::encodeBmpVariant(
                           paletted, {.bits = 8, .coding = testsupport::BmpVariant::Coding::Rle8})
                           .bytes);
        paths_["gifInterlaced1600"] = folder_.write(
            "interlaced.gif", testsupport::encodeGif({testsupport::photoLikeImage(1600, 1200)},
                                                     {.interlaced = true}));
    }
    static Pictures& instance() {
        static Pictures pictures;
        return pictures;
    }

    // Lives as long as the static instance, so the paths handed out keep pointing into an existing
    // folder until the program exits.
    testsupport::TempFolder folder_;
    std::map<std::string, std::string> paths_;
};

void BM_Load(benchmark::State& state, const std::string& name) {
    const std::string& path = Pictures::path(name);
    host::FilePictureLoader loader;
    for (auto _ : state) {
        // The loader gets the function itself rather than a size, since the natural size is known
        // only once the file has been opened. The picture is freed within the iteration, so its
        // release is timed too.
        host::Picture picture = loader.load(path, fitted);
        benchmark::DoNotOptimize(picture.image.constBits());
    }
}
// Real time is used here and below because CPU time covers only the benchmark's own thread: work
// done by other threads, or by a child process as in BM_Djpeg, would be missing from it.
BENCHMARK_CAPTURE(BM_Load, Jpeg6000x4000, std::string("jpeg6000"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, ProgressiveJpeg6000x4000, std::string("progressive6000"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, Bmp24_4000x3000, std::string("bmp4000"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, Gif1600x1200, std::string("gif1600"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, Bmp8Rle_4000x3000, std::string("rle4000"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, GifInterlaced1600x1200, std::string("gifInterlaced1600"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the loader did with BMP and GIF files before it read them itself: Qt's reader decodes the
// whole picture, which is then scaled smoothly to the fitted size.
void BM_QtReaderThenScaled(benchmark::State& state, const std::string& name, const char* format) {
    const std::string& path = Pictures::path(name);
    for (auto _ : state) {
        // A new reader for each iteration, so that opening the file and reading its header count
        // as they do for the loader.
        QImageReader reader(QString::fromStdString(path), format);
        const QImage image = reader.read();
        // The fitted size already keeps the proportions, so the ratio is ignored here and the
        // result has exactly the size asked of the loader.
        QImage scaled =
            image.scaled(fitted(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
BENCHMARK_CAPTURE(BM_QtReaderThenScaled, Bmp24_4000x3000, std::string("bmp4000"), "bmp")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_QtReaderThenScaled, Bmp8Rle_4000x3000, std::string("rle4000"), "bmp")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_QtReaderThenScaled, Gif1600x1200, std::string("gif1600"), "gif")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_QtReaderThenScaled, GifInterlaced1600x1200, std::string("gifInterlaced1600"),
                  "gif")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The one picture here that is smaller than the fit area, so it measures scaling up, from 640x480
// to 1417x1063.
BENCHMARK_CAPTURE(BM_Load, Jpeg640x480Enlarged, std::string("jpeg640"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the screen should show: the whole file decoded, then scaled smoothly.
QImage fullDecodeScaled(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    const QImage full = reader.read();
    return full.scaled(fitted(full.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Called after the timed loop, so neither the reference decode nor the comparison counts. A
// meanDiff of 0 means the image equals the full decode scaled by Qt.
void reportDifference(benchmark::State& state, const std::string& path, const QImage& image) {
    // Kept between calls because the library may run a benchmark function several times while it
    // settles the number of iterations. Each file is therefore decoded in full only once for this
    // purpose.
    static std::map<std::string, QImage> references;
    auto found = references.find(path);
    if (found == references.end()) {
        found = references.emplace(path, fullDecodeScaled(path)).first;
    }
    state.counters["meanDiff"] = testsupport::meanAbsoluteDifference(image, found->second);
}

void BM_LoaderQuality(benchmark::State& state, const std::string& name) {
    const std::string& path = Pictures::path(name);
    host::FilePictureLoader loader;
    // Declared outside the loop because the last image is compared once the loop has ended.
    QImage image;
    for (auto _ : state) {
        image = loader.load(path, fitted).image;
    }
    reportDifference(state, path, image);
}
// One iteration is enough for the meanDiff counter. BM_Load already times the same load properly.
BENCHMARK_CAPTURE(BM_LoaderQuality, Jpeg6000x4000, std::string("jpeg6000"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Qt's JPEG reader asked for the fitted size directly (it uses libjpeg's DCT scaling too).
void BM_QtScaledRead(benchmark::State& state, const std::string& name) {
    const std::string& path = Pictures::path(name);
    QImage image;
    for (auto _ : state) {
        QImageReader reader(QString::fromStdString(path), "jpeg");
        // Has to be set before read(), which then decodes towards this size. Asking for size()
        // needs only the header, and that small cost is inside the measured time.
        reader.setScaledSize(fitted(reader.size()));
        image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
    reportDifference(state, path, image);
}
BENCHMARK_CAPTURE(BM_QtScaledRead, Jpeg6000x4000, std::string("jpeg6000"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_QtScaledRead, ProgressiveJpeg6000x4000, std::string("progressive6000"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Without DCT scaling: every pixel decoded, then scaled down.
void BM_FullDecodeThenScale(benchmark::State& state, const std::string& name) {
    const std::string& path = Pictures::path(name);
    for (auto _ : state) {
        // Covers reading, full decode and scaling together, the same span of work as one iteration
        // of BM_QtScaledRead.
        QImage image = fullDecodeScaled(path);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK_CAPTURE(BM_FullDecodeThenScale, Jpeg6000x4000, std::string("jpeg6000"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor: libjpeg's own command-line decoder at the DCT scale the loader picks, writing to
// /dev/null (the time includes starting the process, about a millisecond).
void BM_Djpeg(benchmark::State& state, const std::string& name) {
    const std::string& path = Pictures::path(name);
    const QSize natural = QImageReader(QString::fromStdString(path)).size();
    // The scale is counted in eighths. For 6000x4000, 3/8 gives 2250x1500, which still covers the
    // 1594x1063 needed, while 2/8 gives only 1500x1000.
    const int numerator = host::jpegScaleNumerator(natural, fitted(natural));
    const std::string scale = std::to_string(numerator) + "/8";
    std::vector<std::string> args = {"djpeg", "-scale", scale, "-outfile", "/dev/null", path};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        // The pointers lead into the strings of args, so args must not be changed or destroyed
        // while argv is in use.
        argv.push_back(arg.data());
    }
    // posix_spawnp finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t child = 0;
        // Searches PATH for the program and returns an error number, not -1. SkipWithError does
        // not leave the loop by itself, hence the break.
        if (::posix_spawnp(&child, "djpeg", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("djpeg is not installed (scripts/install-deps --bench)");
            break;
        }
        // Waiting here makes the iteration last until the decoder has finished, and leaves no
        // ended child processes behind.
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child killed by a signal counts as failed too; WEXITSTATUS has a meaning only after a
        // normal exit.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("djpeg failed");
            break;
        }
    }
    state.SetLabel("scale " + scale);
}
BENCHMARK_CAPTURE(BM_Djpeg, Jpeg6000x4000, std::string("jpeg6000"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Djpeg, ProgressiveJpeg6000x4000, std::string("progressive6000"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// The macros above register their benchmarks before main starts, but no picture is written until
// the first selected benchmark asks for a path.
BENCHMARK_MAIN();
