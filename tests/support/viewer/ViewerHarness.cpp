/*
 * Runs a real Form1 over a test folder with recorded message boxes and an observed process end,
 * and writes the solid pictures it shows. The Viewer constructor passes its own members to the
 * form, then tells the message recorder which window to watch, so each recorded box can note
 * whether that window was visible. Numbered pictures are solid pictures with generated names and
 * rising modification times. Colours are read back by rendering the window, which closes the path
 * from file to display.
 */
#include "tests/support/viewer/ViewerHarness.h"

#include "tests/support/pictures/PictureFiles.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

namespace viewertest {

void RecordingMessages::show(const QString& text, const QString& title) {
    boxes.push_back({title, text, window != nullptr && window->isVisible()});
    std::fprintf(stderr, "message box %s: %s\n", title.toUtf8().constData(),
                 text.toUtf8().constData());
    if (whileShown) {
        whileShown(boxes.back());
    }
}

Viewer::Viewer(const testsupport::TempFolder& folder) : files(folder.path()) {
    // Viewer declares form last, so the members handed over here are already built and are
    // destroyed after it.
    form = std::make_unique<viewer::Form1>(viewer::Host{files, pictures, messages, end});
    messages.window = form.get();
}

std::string writeSolid(const testsupport::TempFolder& folder, const std::string& name, int width,
                       int height, QColor colour, const char* format) {
    const QImage image = testsupport::solidImage(width, height, colour);
    if (format == nullptr) {
        // A name without a dot is taken whole, because npos + 1 is 0, and so ends up as BMP.
        const std::string extension = name.substr(name.rfind('.') + 1);
        format = (extension == "jpg" || extension == "JPG") ? "JPEG" : "BMP";
    }
    return std::string(format) == "JPEG" ? testsupport::writeJpeg(folder, name, image)
                                         : testsupport::writeBmp(folder, name, image);
}

void writeNumberedPictures(const testsupport::TempFolder& folder, int count, QSize size,
                           QColor (*colourOf)(int i), std::time_t firstTime) {
    for (int i = 1; i <= count; ++i) {
        const std::string path =
            writeSolid(folder, numberedName(i), size.width(), size.height(), colourOf(i));
        testsupport::setModificationTime(path, firstTime + i);
    }
}

std::string numberedName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%d.bmp", i);
    return name;
}

QColor colourAt(QWidget& window, QPoint point) {
    const QImage shot = window.grab(QRect(point, QSize(1, 1))).toImage();
    return shot.pixelColor(0, 0);
}

} // namespace viewertest
