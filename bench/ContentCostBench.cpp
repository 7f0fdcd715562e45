// What a display costs when the file holds less than it claims or more than the screen shows:
// a few hundred bytes claiming 65500 by 65500 pixels, claims and bombs of every JPEG coding, a
// 40000 by 30000 baseline panorama, files cut off part of the way, and large progressive photos
// beside libjpeg's own djpeg decoding the same file at the same scale, in the same run. Time per
// load, and the peak resident memory of one load above what the process held before it (VmHWM,
// reset before each load), for a 1920 by 1080 screen; the large photos also for a 1280 by 800
// one, and djpeg's whole peak resident memory beside theirs.
#include "bench/LoadCost.h"
#include "host/picture/jpeg/JpegScale.h"
#include "tests/support/colour/TestProfiles.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/memory/ProcessMemory.h"
#include "tests/support/pictures/HostileJpegs.h"
#include "tests/support/pictures/JpegBytes.h"
#include "tests/support/pictures/PictureFiles.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using Colour = testsupport::JpegOptions::Colour;
using Sampling = testsupport::JpegOptions::Sampling;

// A large progressive photo: a real photo from Debian's desktop backgrounds scaled up smoothly.
struct LargePhoto {
    const char* label;
    const char* source;
    QSize size;
    testsupport::JpegOptions options;
};

const LargePhoto LargePhotos[] = {
    {"ProgressivePhoto12000x9000",
     "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg",
     {12000, 9000},
     {.quality = 75, .progressive = true}},
    {"ProgressivePhoto8000x6000",
     "/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg",
     {8000, 6000},
     {.quality = 75, .progressive = true}},
    {"ProgressivePhoto8000x6000At444",
     "/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg",
     {8000, 6000},
     {.quality = 75, .progressive = true, .sampling = Sampling::S444}},
    // Smooth and at a low quality: under 1 MB.
    {"SmallProgressivePhoto12000x9000",
     "/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg",
     {12000, 9000},
     {.quality = 10, .progressive = true}},
};

struct Files {
    testsupport::TempFolder folder;
    std::string claim;
    std::string panorama;
    std::string whole;
    std::string cutAtATenth;
    std::string cutInHalf;
    std::string arithmeticCmykClaim;
    std::string arithmeticClaim;
    std::string arithmeticZerosClaim;
    std::string arithmeticProgressiveStripClaim;
    std::string restartMarkerClaim;
    std::string emptyRestartIntervals;
    std::string scanBomb;
    std::string scanBombOverTheLimit;
    std::string arithmeticScanBomb;
    std::string cmykClaimWithProfile;
    // Same order as LargePhotos; empty where the background is not installed.
    std::vector<std::string> largePhotos;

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

        arithmeticCmykClaim = folder.write(
            "arithmetic-cmyk.jpg", testsupport::arithmeticClaim(Colour::Cmyk, Sampling::Default));
        arithmeticClaim = folder.write("arithmetic.jpg",
                                       testsupport::arithmeticClaim(Colour::Rgb, Sampling::S444));
        arithmeticZerosClaim =
            folder.write("arithmetic-zeros.jpg", testsupport::arithmeticZerosClaim());
        arithmeticProgressiveStripClaim = folder.write(
            "arithmetic-progressive-strip.jpg", testsupport::arithmeticProgressiveStripClaim());
        restartMarkerClaim = folder.write("restart.jpg", testsupport::restartMarkerClaim());
        emptyRestartIntervals =
            folder.write("empty-intervals.jpg", testsupport::emptyRestartIntervalsClaim());
        scanBomb = folder.write("scans.jpg", testsupport::scanBomb(990, false));
        scanBombOverTheLimit =
            folder.write("too-many-scans.jpg", testsupport::scanBomb(1001, false));
        arithmeticScanBomb = folder.write("arithmetic-scans.jpg", testsupport::scanBomb(300, true));
        const colourtest::Icc cmyk = colourtest::cmykLutProfile();
        cmykClaimWithProfile =
            folder.write("cmyk-profile.jpg",
                         testsupport::cmykClaimWithProfile(std::string(cmyk.begin(), cmyk.end())));

        for (const LargePhoto& large : LargePhotos) {
            const QImage source(large.source);
            largePhotos.push_back(
                source.isNull()
                    ? std::string()
                    : testsupport::writeJpeg(folder, std::string(large.label) + ".jpg",
                                             source.scaled(large.size, Qt::IgnoreAspectRatio,
                                                           Qt::SmoothTransformation),
                                             large.options));
        }
    }
};

Files& files() {
    static Files made;
    return made;
}

// `file`: the member of Files that holds the path.
template <class Member>
void BM_Load(benchmark::State& state, Member file) {
    benchsupport::measureLoad(state, files().*file);
}

void BM_LoadLargePhoto(benchmark::State& state, std::size_t photo, QSize area) {
    benchsupport::measureLoad(state, files().largePhotos[photo], area);
}

// libjpeg's djpeg decoding the same file at the DCT scale the loader picks for the screen, to
// /dev/null: the floor the loader's decode is measured against. Adds the counter peak_MiB: the
// most resident memory the djpeg process held.
void BM_Djpeg(benchmark::State& state, std::size_t photo, QSize area) {
    const std::string& path = files().largePhotos[photo];
    const QSize stored = LargePhotos[photo].size;
    const std::string scale = std::to_string(host::jpegScaleNumerator(
                                  stored, benchsupport::fittedToScreen(stored, area))) +
                              "/8";
    std::vector<std::string> arguments = {"djpeg", "-scale", scale, "-outfile", "/dev/null", path};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    long peakKilobytes = 0;
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawnp(&child, "djpeg", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("djpeg cannot be started");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("djpeg failed");
            return;
        }
        peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
    }
    state.counters["peak_MiB"] = testsupport::mebibytes(peakKilobytes);
}

BENCHMARK_CAPTURE(BM_Load, Claim65500x65500, &Files::claim)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, ArithmeticCmykClaim65500x65500, &Files::arithmeticCmykClaim)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, ArithmeticClaim65500x65500At444, &Files::arithmeticClaim)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, ArithmeticZerosClaim65500x65500, &Files::arithmeticZerosClaim)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, ArithmeticProgressiveStripClaim65500x20000,
                  &Files::arithmeticProgressiveStripClaim)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, RestartMarkerClaim65000x65000, &Files::restartMarkerClaim)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, EmptyRestartIntervalsClaim65500x65500, &Files::emptyRestartIntervals)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, ScanBomb990Scans11000x11000, &Files::scanBomb)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, ScanBomb1001Scans11000x11000, &Files::scanBombOverTheLimit)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, ArithmeticScanBomb300Scans11000x11000, &Files::arithmeticScanBomb)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, CmykClaimWithProfile65500x65500, &Files::cmykClaimWithProfile)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, BaselinePanorama40000x30000, &Files::panorama)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Baseline6000x4000Whole, &Files::whole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Baseline6000x4000CutAtATenth, &Files::cutAtATenth)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Baseline6000x4000CutInHalf, &Files::cutInHalf)
    ->Unit(benchmark::kMillisecond);

// The large photos, where their sources are installed (scripts/install-deps --bench), fitted to
// both screens, each beside djpeg at the same scale.
void registerLargePhotos() {
    const struct {
        const char* label;
        QSize area;
    } screens[] = {{"1920x1080", benchsupport::FullHdFitArea},
                   {"1280x800", benchsupport::WxgaFitArea}};
    for (std::size_t k = 0; k < files().largePhotos.size(); ++k) {
        if (files().largePhotos[k].empty()) {
            continue;
        }
        for (const auto& screen : screens) {
            const std::string label = std::string(LargePhotos[k].label) + "/" + screen.label;
            benchmark::RegisterBenchmark(("BM_Load/" + label).c_str(), BM_LoadLargePhoto, k,
                                         screen.area)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_Djpeg/" + label).c_str(), BM_Djpeg, k, screen.area)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerLargePhotos();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
