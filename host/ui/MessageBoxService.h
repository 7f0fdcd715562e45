#pragma once

#include <QString>

namespace host {

// Shows a modal message box with one "OK" button and no icon; returns when it is dismissed.
class MessageBoxService {
  public:
    virtual ~MessageBoxService() = default;
    virtual void show(const QString& text, const QString& title) = 0;
};

} // namespace host
