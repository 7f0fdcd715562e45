/*
 * Starts Xvfb as a child process and learns its display number through a pipe. The program path
 * and arguments are prepared before the fork; the child then silences its standard streams and
 * executes the server, while the parent waits for a number ending in a newline. If that wait
 * fails, the constructor itself kills and reaps the child, since no destructor runs for a
 * half-built object. The destructor asks the server to terminate and waits for it, so no zombie
 * remains.
 */
#include "tests/support/x11/XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr int StartTimeoutMilliseconds = 20000;

// The full path of `program` on PATH, found before forking: the child may only make calls that
// are safe after fork() in a process with threads.
std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        // Without a further colon, find returns npos and the minimum selects the whole remainder.
        // For a last entry "/bin", the removal below takes min(5, 4) = 4 characters, which empties
        // the view and ends the loop.
        const std::size_t end = std::min(folders.find(':'), folders.size());
        std::string candidate(folders.substr(0, end));
        candidate.append("/").append(program);
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        folders.remove_prefix(std::min(end + 1, folders.size()));
    }
    throw std::runtime_error(program + " is not installed (scripts/install-deps)");
}

// The display number that Xvfb writes to `fd` once it is ready, followed by a newline.
std::string readDisplayNumber(int fd) {
    std::string number;
    // A read may deliver only part of the number, so "9" and then "9\n" are joined to "99\n"
    // before the newline is dropped. The timeout applies to each wait, not to the whole loop.
    while (number.empty() || number.back() != '\n') {
        pollfd ready = {.fd = fd, .events = POLLIN, .revents = 0};
        if (::poll(&ready, 1, StartTimeoutMilliseconds) <= 0) {
            throw std::runtime_error("Xvfb did not report a display number");
        }
        char chunk[16];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // Zero means end of file. It can arrive when the child exits because the constructor
        // closes the parent's copy of the write end before reading.
        if (got <= 0) {
            throw std::runtime_error("Xvfb ended before it was ready");
        }
        number.append(chunk, static_cast<std::size_t>(got));
    }
    number.pop_back();
    return number;
}

} // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& arguments) {
    const std::string program = onPath("Xvfb");
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for Xvfb");
    }
    std::vector<std::string> args = {program, "-displayfd", std::to_string(pipe[1]), "-nolisten",
                                     "tcp"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // These pointers refer into the strings of args, which must stay unchanged until the child has
    // called execv.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::fcntl(pipe[1], F_SETFD, 0);
        const int quiet = ::open("/dev/null", O_RDWR);
        ::dup2(quiet, STDIN_FILENO);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    if (pid_ < 0) {
        ::close(pipe[0]);
        throw std::runtime_error("could not start Xvfb");
    }
    try {
        displayName_ = readDisplayNumber(pipe[0]);
        displayName_.insert(0, 1, ':');
    } catch (...) {
        ::close(pipe[0]);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        throw;
    }
    ::close(pipe[0]);
}

XvfbServer::~XvfbServer() {
    ::kill(pid_, SIGTERM);
    // A signal can interrupt the wait before the child is reaped, so only EINTR repeats it.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace testsupport
