#include "host/picture/OpenedFile.h"

#include "host/picture/Picture.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

[[noreturn]] void failWithErrno(const char* what, const std::string& path) {
    throw PictureLoadError(std::string(what) + " " + path + ": " + std::strerror(errno));
}

} // namespace

OpenedFile OpenedFile::open(const std::string& path) {
    // A NUL byte would silently cut the name short and open another file.
    if (path.find('\0') != std::string::npos) {
        throw PictureLoadError("the path contains a NUL byte");
    }
    // Look before opening: opening a device can have effects of its own (a tape rewinds, a
    // terminal becomes the controlling one), so only a regular file is ever opened.
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0) {
        failWithErrno("cannot open", path);
    }
    if (!S_ISREG(status.st_mode)) {
        throw PictureLoadError(path + " is not a regular file");
    }
    // Non-blocking, in case the name was swapped for a pipe since the look.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        failWithErrno("cannot open", path);
    }
    OpenedFile file(fd);
    if (::fstat(fd, &status) != 0) {
        failWithErrno("cannot examine", path);
    }
    if (!S_ISREG(status.st_mode)) {
        throw PictureLoadError(path + " is not a regular file");
    }
    return file;
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

OpenedFile::~OpenedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

} // namespace host
