#pragma once

#include "host/picture/FilePictureLoader.h"
#include "host/ui/MessageBoxService.h"
#include "host/ui/ProcessEnd.h"
#include "tests/support/files/FilesIn.h"
#include "tests/support/files/TempFolder.h"
#include "viewer/Form1.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <ctime>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace viewertest {

// Message boxes are recorded, not shown; each is also written to standard error, so a test whose
// process ends can still see it.
class RecordingMessages final : public host::MessageBoxService {
  public:
    struct Box {
        QString title;
        QString text;
        bool windowVisible;
    };
    void show(const QString& text, const QString& title) override;

    std::vector<Box> boxes;
    const QWidget* window = nullptr;
    // Runs while the box is up, after it is recorded: what a person sees behind it.
    std::function<void(const Box&)> whileShown;
};

// Thrown where the process would end.
struct EndRequested {
    int status;
};

class ObservedEnd final : public host::ProcessEnd {
  protected:
    void beforeEnd(int status) override { throw EndRequested{status}; }
};

using testsupport::FilesIn;

// The real picture loader, counting the files it is asked for and keeping the last picture it
// handed out and the display profile it was asked for.
class CountingLoader final : public host::PictureLoader {
  public:
    using host::PictureLoader::load;
    host::Picture load(const std::string& path, const host::DrawSizeFor& drawSize,
                       const host::ColourProfile& display) override {
        loads.push_back(path);
        lastDisplay = display;
        last = real_.load(path, drawSize, display);
        return last;
    }
    std::vector<std::string> loads;
    host::Picture last;
    std::optional<host::ColourProfile> lastDisplay;

  private:
    host::FilePictureLoader real_;
};

// A window over a test folder, with recorded message boxes and an observed end.
struct Viewer {
    explicit Viewer(const testsupport::TempFolder& folder);

    FilesIn files;
    CountingLoader pictures;
    RecordingMessages messages;
    ObservedEnd end;
    std::unique_ptr<viewer::Form1> form;
};

// A solid picture file; the format follows the name's extension unless given.
std::string writeSolid(const testsupport::TempFolder& folder, const std::string& name, int width,
                       int height, QColor colour, const char* format = nullptr);

// Pictures "p1.bmp" to "p<count>.bmp", solid in colourOf(i) and i seconds after `firstTime`,
// so that they are shown in the order of their numbers.
void writeNumberedPictures(const testsupport::TempFolder& folder, int count, QSize size,
                           QColor (*colourOf)(int i), std::time_t firstTime);

// "p<i>.bmp": the name of the i-th picture of a numbered folder.
std::string numberedName(int i);

// The colour the window shows at `point`, in the window's coordinates.
QColor colourAt(QWidget& window, QPoint point);

} // namespace viewertest
