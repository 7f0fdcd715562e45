/*
 * Implements the message box interface with Qt's widgets.
 */
#pragma once

#include "host/ui/MessageBoxService.h"

namespace host {

class QtMessageBox final : public MessageBoxService {
  public:
    void show(const QString& text, const QString& title) override;
};

} // namespace host
