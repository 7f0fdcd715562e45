#include "host/ui/ScreenReaderWatch.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEvent>
#include <QVariantMap>

namespace host {

namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The slots of Qt's connection object that this uses: the re-check of the status that Qt runs
// when the accessibility service appears, and the connection to the accessibility bus. Later Qt
// versions, which follow the status themselves, name them otherwise, and then nothing is done.
constexpr const char* kRecheck = "serviceRegistered()";
constexpr const char* kConnect = "connectA11yBus(QString)";

// A call to the accessibility service that never starts it where it does not run.
QDBusMessage callToService(const QString& interface, const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    call.setAutoStartService(false);
    return call;
}

} // namespace

ScreenReaderWatch::ScreenReaderWatch() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    // Qt makes its bridge when first asked whether assistive technology is active. The bridge's
    // connection object keeps no parent, but it makes children at once, and each is announced to
    // it by a ChildAdded event, which passes through the application's event filters.
    QCoreApplication::instance()->installEventFilter(this);
    QAccessible::isActive();
    QCoreApplication::instance()->removeEventFilter(this);
    if (bridgeConnection_ == nullptr) {
        return;
    }
    bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), {kStatus},
                QString(), this, SLOT(readStatus()));
    readStatus();
}

bool ScreenReaderWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded && bridgeConnection_ == nullptr &&
        watched->metaObject()->indexOfSlot(kRecheck) >= 0 &&
        watched->metaObject()->indexOfSlot(kConnect) >= 0) {
        bridgeConnection_ = watched;
    }
    return QObject::eventFilter(watched, event);
}

void ScreenReaderWatch::readStatus() {
    QDBusMessage call = callToService(kProperties, QStringLiteral("GetAll"));
    call << kStatus;
    auto* pending =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                statusRead(done->reply());
                done->deleteLater();
            });
}

void ScreenReaderWatch::statusRead(const QDBusMessage& reply) {
    // No reply: no accessibility service runs, so no screen reader either.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return;
    }
    const auto status = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    // The same test as Qt's own when its bridge is made.
    const bool screenReader = status.value(QStringLiteral("ScreenReaderEnabled")).toBool() ||
                              status.value(QStringLiteral("IsEnabled")).toBool();
    if (!screenReader || QAccessible::isActive()) {
        return;
    }
    auto* pending =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(
                                        callToService(kService, QStringLiteral("GetAddress"))),
                                    this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                addressRead(done->reply());
                done->deleteLater();
            });
}

void ScreenReaderWatch::addressRead(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        bridgeConnection_ == nullptr || QAccessible::isActive()) {
        return;
    }
    const QString address = reply.arguments().constFirst().toString();
    // The re-check takes note that a screen reader runs (and asks for the address itself, too
    // late for a bridge that connected at its start); the connection then tells the bridge to
    // start, whichever way Qt connected before.
    QMetaObject::invokeMethod(bridgeConnection_, "serviceRegistered");
    QMetaObject::invokeMethod(bridgeConnection_, "connectA11yBus", Q_ARG(QString, address));
}

} // namespace host
