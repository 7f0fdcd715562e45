/*
 * Builds a real form on test doubles and supplies pictures for it to show. Viewer hands its own
 * files, loader, messages and end to the form, then tells the messages which window to watch. From
 * then on each box is recorded with the window's visibility at that moment and echoed to stderr,
 * where death tests can read it.
 */
#include "tests/viewer/ViewerHarness.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <stdexcept>

namespace viewertest {

void RecordingMessages::show(const QString& text, const QString& title) {
    boxes.push_back({title, text, window != nullptr && window->isVisible()});
    std::fprintf(stderr, "message box %s: %s\n", title.toUtf8().constData(),
                 text.toUtf8().constData());
}

Viewer::Viewer(const testsupport::TempFolder& folder) : files(folder.path()) {
    form = std::make_unique<viewer::Form1>(viewer::Host{files, pictures, messages, end});
    messages.window = form.get();
}

std::string writeSolid(const testsupport::TempFolder& folder, const std::string& name, int width,
                       int height, QColor colour, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    const std::string path = folder / name;
    if (format == nullptr) {
        // A name without a dot counts as its own extension, because npos + 1 is 0, and so gets BMP
        // like other unlisted endings.
        const std::string extension = name.substr(name.rfind('.') + 1);
        format = (extension == "jpg" || extension == "JPG") ? "JPEG" : "BMP";
    }
    if (!image.save(QString::fromStdString(path), format, 95)) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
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
