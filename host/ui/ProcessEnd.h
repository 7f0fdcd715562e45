#pragma once

namespace host {

// Ends the process at once: no further event handler runs, nothing is saved or flushed.
class ProcessEnd {
  public:
    virtual ~ProcessEnd() = default;

    [[noreturn]] void endNow(int status);

  protected:
    // Runs just before the end. A test double throws from here to observe the end without
    // losing its process.
    virtual void beforeEnd(int /*status*/) {}
};

} // namespace host
