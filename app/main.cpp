// Lumenkranz: shows the pictures of the folder its program file lies in, one at a time.
#include "app/Version.h"
#include "host/files/PosixFileServices.h"
#include "host/picture/FilePictureLoader.h"
#include "host/ui/DisplayPlatform.h"
#include "host/ui/FailureHandling.h"
#include "host/ui/PlatformTheme.h"
#include "host/ui/QtMessageBox.h"
#include "host/ui/ScreenReaderWatch.h"
#include "host/ui/SessionBus.h"
#include "host/ui/StartLog.h"
#include "viewer/Form1.h"

#include <QApplication>
#include <QIcon>

#include <exception>
#include <string>

namespace {

host::QtMessageBox messages;
host::ProcessEnd end;

} // namespace

int main(int /*argc*/, char** argv) {
    // Decided before Qt starts, which reads both from the environment.
    const std::string sessionBus = host::chooseSessionBus();
    const host::DisplayChoice display = host::chooseDisplayPlatform();
    host::useNoPlatformTheme();
    // The program takes no arguments: Qt gets none either, so none can change how it runs.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    host::PlatformStartGuard platformStart;
    QApplication application(qtArgc, qtArgv);
    platformStart.started();
    host::logStartChoices(display, sessionBus);
    QApplication::setApplicationName(QStringLiteral("Lumenkranz"));
    QApplication::setApplicationVersion(QStringLiteral(LUMENKRANZ_VERSION_TEXT));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Lumenkranz.ico")));
    std::set_terminate(
        [] { host::handleUncaughtFailure(std::current_exception(), messages, end); });
    const host::ScreenReaderWatch screenReaders;

    host::PosixFileServices files;
    host::FilePictureLoader pictures;
    viewer::Form1 form({files, pictures, messages, end});
    form.start();
    return QApplication::exec();
}
