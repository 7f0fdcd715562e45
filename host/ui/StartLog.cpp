/*
 * Turns the display choice into a readable reason and logs it beside the platform name Qt reports
 * and the bus address.
 */
#include "host/ui/StartLog.h"

#include "host/ui/LogCategories.h"

#include <QGuiApplication>
#include <QString>

namespace host {

namespace {

const char* reasonFor(DisplayChoice display) {
    switch (display) {
    case DisplayChoice::UsersPlatform:
        return "QT_QPA_PLATFORM asks for it";
    case DisplayChoice::X11:
        return "DISPLAY is set";
    case DisplayChoice::Wayland:
        return "only WAYLAND_DISPLAY is set";
    case DisplayChoice::None:
        break;
    }
    return "no display is set";
}

} // namespace

void logStartChoices(DisplayChoice display, const std::string& sessionBus) {
    // One arg() call fills all three places in a single pass, so an escape such as "%20" in the
    // bus address is not taken for a placeholder.
    qCInfo(lkStart).noquote() << QStringLiteral("display platform \"%1\" (%2), session bus \"%3\"")
                                     .arg(QGuiApplication::platformName(),
                                          QString::fromLatin1(reasonFor(display)),
                                          QString::fromStdString(sessionBus));
}

} // namespace host
