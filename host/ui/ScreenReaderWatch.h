#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QDBusMessage;

namespace host {

// Makes the program readable by a screen reader that starts after it, without a restart.
//
// Qt's accessibility bridge (Qt 6.4) asks whether a screen reader runs (org.a11y.Status's
// ScreenReaderEnabled or IsEnabled, on the session bus) only when it is made and when the
// accessibility service first appears; a screen reader that turns the property on later is never
// seen, since Qt does not follow the property's changes. This watches the property itself and,
// once it is on while Qt's bridge is idle, asks the bridge's connection object to look again and
// hands it the accessibility bus's address.
//
// It starts nothing: every call goes out with D-Bus activation turned off, and the property is
// followed through a signal match rule, so where no accessibility bus runs none is started. With
// no session bus it does nothing.
class ScreenReaderWatch final : public QObject {
    Q_OBJECT
  public:
    // Make it once the application object exists and before any window: it has to see Qt make
    // its bridge.
    ScreenReaderWatch();

    // Reads the status anew; the bus runs it at every change of the status.
    Q_INVOKABLE void readStatus();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void statusRead(const QDBusMessage& reply);
    void addressRead(const QDBusMessage& reply);

    // Qt's object that connects its bridge to the accessibility bus; null when it was not found.
    QPointer<QObject> bridgeConnection_;
};

} // namespace host
