#include "bench/latency/Program.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace paintmeter {

namespace {

// Runs in the child between fork and exec, so only async-signal-safe calls. A failure is
// written to `report` (closed on a successful exec) as the errno value.
[[noreturn]] void becomeProgram(char* const* argv, pid_t meter, int devNull, int report) {
    // Nothing may outlive the meter, also when it is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != meter) {
        _exit(127);
    }
    if (dup2(devNull, STDIN_FILENO) < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        const int error = errno;
        (void)!write(report, &error, sizeof error);
        _exit(127);
    }
    execvp(argv[0], argv);
    const int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

} // namespace

Program::Program(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int report[2];
    if (devNull < 0 || pipe2(report, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("cannot prepare the start: ") + std::strerror(errno));
    }
    const pid_t meter = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        becomeProgram(args.data(), meter, devNull, report[1]);
    }
    const int forkError = errno;
    close(devNull);
    close(report[1]);
    if (pid_ < 0) {
        close(report[0]);
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(forkError));
    }
    // The end of the pipe without a word means the exec succeeded.
    int execError = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == sizeof execError) {
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("cannot run " + argv.front() + ": " + std::strerror(execError));
    }
}

Program::~Program() {
    end();
}

bool Program::running() {
    if (pid_ < 0 || !exit_.empty()) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) {
        return true;
    }
    exit_ = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                : "code " + std::to_string(WEXITSTATUS(status));
    return false;
}

Clock::duration Program::processorTime() const {
    if (pid_ < 0 || !exit_.empty()) {
        return Clock::duration::zero(); // reaped: its number may be another process's by now
    }
    std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The fields after the name, which may hold spaces, in brackets: the state first, then
    // user and system time, in clock ticks, as the 12th and 13th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    long long ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i >= 12) {
            ticks += std::stoll(field);
        }
    }
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK))));
}

void Program::end() {
    if (!running()) {
        return;
    }
    kill(pid_, SIGTERM);
    if (!waitFor(5000)) {
        kill(pid_, SIGKILL);
        waitFor(5000);
    }
}

bool Program::waitFor(int milliseconds) {
    constexpr int step = 20;
    for (int waited = 0; waited < milliseconds; waited += step) {
        if (!running()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
    }
    return !running();
}

} // namespace paintmeter
