#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace fuzzsupport {

// One in-memory file, rewritten for every input; the loader opens it by its path.
class MemoryFile {
  public:
    MemoryFile() : fd_(::memfd_create("picture", MFD_CLOEXEC)) {
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }

    const std::string& hold(const std::uint8_t* data, std::size_t size) {
        if (::ftruncate(fd_, 0) != 0 ||
            (size > 0 && ::pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size))) {
            std::perror("writing the input");
            std::abort();
        }
        return path_;
    }

  private:
    int fd_;
    std::string path_;
};

} // namespace fuzzsupport
