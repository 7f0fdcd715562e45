// Soak: thousands of displays in a row through the real window, across the hostile corpus and
// ordinary photos, in one process. Prints the resident memory at the start, after the first
// round and at the end: a leak shows as growth after the first round.
// Usage: soak_displays [displays]   (5000 unless given; runs on Qt's offscreen platform)
#include "tests/support/memory/ProcessMemory.h"

#include "tests/support/hostile/Corpus.h"
#include "tests/support/pictures/PictureFiles.h"
#include "tests/support/viewer/ViewerHarness.h"

#include "viewer/PictureSelector.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using testsupport::mebibytes;
using testsupport::statusKilobytes;

// The real loader, counting the files it could not show.
class FailureCountingLoader final : public host::PictureLoader {
  public:
    using host::PictureLoader::load;
    host::Picture load(const std::string& path, const host::DrawSizeFor& drawSize,
                       const host::ColourProfile& display) override {
        try {
            return real_.load(path, drawSize, display);
        } catch (const host::PictureLoadError&) {
            ++failures;
            throw;
        }
    }
    long failures = 0;

  private:
    host::FilePictureLoader real_;
};

void addPhotos(const testsupport::TempFolder& folder) {
    const QImage photo = testsupport::photoLikeImage(1600, 1200);
    testsupport::writeJpeg(folder, "photo.jpg", photo);
    testsupport::writeJpeg(folder, "photo-progressive.jpg", photo, {.progressive = true});
    testsupport::writeJpeg(folder, "photo-turned.jpg", photo, {.exifOrientation = 6});
    testsupport::writeBmp(folder, "photo.bmp", testsupport::photoLikeImage(1024, 768));
    testsupport::writeGif(folder, "photo.gif", {testsupport::photoLikeImage(640, 480)});
}

} // namespace

int main(int argc, char** argv) {
    const long displays = argc > 1 ? std::stol(argv[1]) : 5000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    testsupport::TempFolder folder;
    for (const hostile::CorpusEntry& entry : hostile::hostileCorpus()) {
        hostile::create(folder, entry);
    }
    addPhotos(folder);

    viewertest::FilesIn files(folder.path());
    FailureCountingLoader pictures;
    viewertest::RecordingMessages messages;
    viewertest::ObservedEnd end;
    viewer::Form1 form({files, pictures, messages, end});
    form.start();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window never showed\n");
        return 1;
    }
    const int count = form.Bilder.BildCount;
    // Only the displays of the loop count, not those of the window's first layout.
    pictures.failures = 0;
    const long atStart = statusKilobytes("VmRSS");
    long afterFirstRound = atStart;

    const auto started = std::chrono::steady_clock::now();
    for (long display = 1; display <= displays; ++display) {
        form.NextBild();
        QCoreApplication::processEvents();
        if (display == count) {
            afterFirstRound = statusKilobytes("VmRSS");
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    const long atEnd = statusKilobytes("VmRSS");

    std::printf("pictures in the folder: %d (hostile corpus and %d photos)\n", count, 5);
    std::printf("displays: %ld, placards among them: %ld, message boxes: %zu\n", displays,
                pictures.failures, messages.boxes.size());
    std::printf("VmRSS at start: %.1f MiB, after the first round (%d displays): %.1f MiB, "
                "at the end: %.1f MiB\n",
                mebibytes(atStart), count, mebibytes(afterFirstRound), mebibytes(atEnd));
    std::printf("VmHWM (most resident at once): %.1f MiB\n", mebibytes(statusKilobytes("VmHWM")));
    std::printf("time: %.1f s, %.2f ms per display on average\n", took.count(),
                1000.0 * took.count() / static_cast<double>(displays));
    return messages.boxes.empty() ? 0 : 1;
}
