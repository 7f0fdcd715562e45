// Speed of showing a picture in the window: one display (load, decode at the size the screen
// needs, scale) for pictures of every kind at a 1920 by 1080 window, and the whole startup
// with 1000 pictures. Real photos come from Debian's desktop backgrounds where installed.
#include "host/picture/FilePictureLoader.h"
#include "host/ui/MessageBoxService.h"
#include "host/ui/ProcessEnd.h"
#include "tests/support/files/FilesIn.h"
#include "tests/support/pictures/PictureFiles.h"
#include "viewer/Form1.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Times the viewer's form without showing it. main picks the platform, creates the application,
// then registers the benchmarks at run time, because their inputs are files that are generated or
// looked up only then. A display benchmark builds one Window over a folder holding a single
// picture and repeats only the change handler, while the startup benchmark builds a new Window in
// each iteration. The generated pictures belong to one static object that both kinds share.
constexpr int kWindowWidth = 1920;
constexpr int kWindowHeight = 1080;

// Messages go to stderr, so no dialog waits for a click in the middle of a run and the results on
// stdout stay free of them.
class NoMessages final : public host::MessageBoxService {
  public:
    void show(const QString& text, const QString& title) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
};

// A window over a folder, loaded and laid out for a 1920 by 1080 screen but not shown.
struct Window {
    explicit Window(const std::string& folder) : files(folder) {
        form = std::make_unique<viewer::Form1>(viewer::Host{files, pictures, messages, end});
        // Form_Resize is called by hand because Qt holds back the resize event of a widget that
        // has not been shown.
        form->Form_Load();
        form->resize(kWindowWidth, kWindowHeight);
        form->Form_Resize();
    }
    testsupport::FilesIn files;
    host::FilePictureLoader pictures;
    NoMessages messages;
    host::ProcessEnd end;
    // Declared last, so it is destroyed first, while the four objects handed to it in the
    // constructor still exist.
    std::unique_ptr<viewer::Form1> form;
};

// One picture in a folder of its own.
struct OnePicture {
    testsupport::TempFolder folder;
    // Declared after the folder, so the window is gone before the folder object is destroyed.
    std::unique_ptr<Window> window;
};

void BM_Display(benchmark::State& state, const std::string& path) {
    OnePicture picture;
    const std::string name = std::filesystem::path(path).filename().string();
    std::filesystem::copy_file(path, picture.folder / name);
    picture.window = std::make_unique<Window>(picture.folder.path());
    for (auto _ : state) {
        // Only this call is timed. The file copy, the form's loading and its first layout are done
        // before the loop starts.
        picture.window->form->VScroll1_Change();
    }
}

// Generated pictures, made once for all benchmarks.
struct Generated {
    testsupport::TempFolder folder;
    std::string baseline;
    std::string taggedAdobeRgb;
    std::string progressive;
    std::string bmp;
    std::string gif;
    std::string smallJpeg;

    Generated() {
        const QImage photo = testsupport::photoLikeImage(6000, 4000);
        baseline = testsupport::writeJpeg(folder, "baseline-6000x4000.jpg", photo);
        // The same picture in Adobe RGB (1998), as cameras set to it write it: shown on an sRGB
        // display, its colours are converted.
        const auto adobe = host::ColourProfile::adobeRgb1998().icc();
        taggedAdobeRgb =
            testsupport::writeJpeg(folder, "adobe-rgb-6000x4000.jpg", photo,
                                   {.iccProfile = std::string(adobe.begin(), adobe.end())});
        testsupport::JpegOptions progressiveOptions;
        progressiveOptions.progressive = true;
        progressive =
            testsupport::writeJpeg(folder, "progressive-6000x4000.jpg", photo, progressiveOptions);
        bmp = testsupport::writeBmp(folder, "photo-4000x3000.bmp",
                                    testsupport::photoLikeImage(4000, 3000));
        gif = testsupport::writeGif(folder, "photo-1600x1200.gif",
                                    {testsupport::photoLikeImage(1600, 1200)});
        smallJpeg = testsupport::writeJpeg(folder, "small-320x240.jpg",
                                           testsupport::photoLikeImage(320, 240));
    }
};

// Built on the first call, which registerDisplays makes before any benchmark runs, so encoding
// these pictures never falls within a measured time.
Generated& generated() {
    static Generated pictures;
    return pictures;
}

void BM_Startup1000(benchmark::State& state) {
    // 999 small pictures and, oldest of all, the large photo that is shown first.
    testsupport::TempFolder folder;
    const std::string small = testsupport::encodeBmp(testsupport::solidImage(64, 48, Qt::gray));
    for (int i = 0; i < 999; ++i) {
        // Names run from IMG_1000 to IMG_1998, and the times rise by one second per file, so no
        // two of these files share a time.
        const std::string path = folder.write("IMG_" + std::to_string(1000 + i) + ".bmp", small);
        testsupport::setModificationTime(path, 1'600'000'000 + i);
    }
    const std::string first = folder / "first.jpg";
    std::filesystem::copy_file(generated().baseline, first);
    // 100,000,000 seconds before the oldest small picture (1,600,000,000), which puts this file
    // first in order of time although its name sorts differently.
    testsupport::setModificationTime(first, 1'500'000'000);
    for (auto _ : state) {
        // The window is destroyed at the end of each iteration, so its teardown is part of the
        // measured time.
        Window window(folder.path());
        benchmark::DoNotOptimize(window.form.get());
    }
}

void registerDisplays() {
    Generated& g = generated();
    benchmark::RegisterBenchmark("Display/generated_baseline_jpeg_6000x4000", BM_Display,
                                 g.baseline);
    benchmark::RegisterBenchmark("Display/generated_baseline_jpeg_6000x4000_adobe_rgb", BM_Display,
                                 g.taggedAdobeRgb);
    benchmark::RegisterBenchmark("Display/generated_progressive_jpeg_6000x4000", BM_Display,
                                 g.progressive);
    benchmark::RegisterBenchmark("Display/bmp_24bit_4000x3000", BM_Display, g.bmp);
    benchmark::RegisterBenchmark("Display/gif_1600x1200", BM_Display, g.gif);
    benchmark::RegisterBenchmark("Display/small_jpeg_320x240_enlarged", BM_Display, g.smallJpeg);
    const char* photos[][2] = {
        {"photo_progressive_5640x3172",
         "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg"},
        {"photo_progressive_5120x2880",
         "/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg"},
        {"photo_baseline_5120x2880",
         "/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg"},
        {"photo_baseline_1622x2880",
         "/usr/share/wallpapers/SafeLanding/contents/images/1622x2880.jpg"},
    };
    // Pictures that are not installed are left out without a message, so the list of results can
    // differ from one machine to another.
    for (const auto& [label, path] : photos) {
        if (std::filesystem::exists(path)) {
            benchmark::RegisterBenchmark((std::string("Display/") + label).c_str(), BM_Display,
                                         std::string(path));
        }
    }
    benchmark::RegisterBenchmark("Startup/1000_pictures", BM_Startup1000);
}

} // namespace

int main(int argc, char** argv) {
    // This has to come before QApplication, whose constructor chooses the platform plugin. A value
    // already set in the environment is kept, so the benchmarks can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Makes all the generated pictures even when a command-line filter selects a single benchmark,
    // since the filter is applied only when the benchmarks run.
    registerDisplays();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
