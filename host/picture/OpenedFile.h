#pragma once

#include <string>

namespace host {

// A regular file opened for reading, closed when the object goes.
class OpenedFile {
  public:
    // Opens `path` (raw bytes, used unchanged) without ever blocking: folders, pipes, devices and
    // sockets are refused before they are opened. Throws PictureLoadError.
    static OpenedFile open(const std::string& path);

    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&&) = delete;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    ~OpenedFile();

    int descriptor() const { return fd_; }

  private:
    explicit OpenedFile(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace host
