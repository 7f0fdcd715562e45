#pragma once

#include "bench/latency/Clock.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace paintmeter {

// The measured program: a child of the meter that ends with it. Its standard input is
// /dev/null and its output goes to the meter's standard error, so that it can neither read nor
// write the meter's commands and answers.
class Program {
  public:
    // Forks and executes `argv` (looked up on PATH); throws std::runtime_error when it cannot
    // be executed.
    explicit Program(const std::vector<std::string>& argv);
    // Ends the program if it still runs.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }

    // Whether it still runs; once it has ended, its exit is kept for exitDescription().
    bool running();

    // How it ended, such as "code 0" or "signal 9"; empty while it runs.
    const std::string& exitDescription() const { return exit_; }

    // The processor time it has used so far, all its threads together; zero once it has ended.
    Clock::duration processorTime() const;

    // SIGTERM, then SIGKILL should it still run after five seconds.
    void end();

  private:
    bool waitFor(int milliseconds);

    pid_t pid_ = -1;
    std::string exit_;
};

} // namespace paintmeter
