/*
 * Blocks the caller in exec(), which runs its own event loop meanwhile.
 */
#include "host/ui/QtMessageBox.h"

#include <QMessageBox>

namespace host {

void QtMessageBox::show(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.exec();
}

} // namespace host
