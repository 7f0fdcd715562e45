#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace host {

// The bytes of a file read in order from an offset, through a buffer of its own, so that a
// decoder can take them one at a time or row by row without a system call for each. The file
// offset of the descriptor is never moved.
class FileBytes {
  public:
    FileBytes(int fd, std::uint64_t offset);

    // Up to `count` bytes into `out`; fewer only where the file ends. Throws PictureLoadError
    // when the file cannot be read.
    std::size_t read(uchar* out, std::size_t count);

    // The next byte into `byte`; false at the end of the file.
    bool next(uchar& byte) {
        if (at_ == end_ && !refill()) {
            return false;
        }
        byte = buffer_[at_++];
        return true;
    }

    // The offset of the next byte in the file.
    std::uint64_t position() const { return bufferStart_ + at_; }

  private:
    bool refill();

    int fd_;
    std::unique_ptr<uchar[]> buffer_;
    // The file offset of the buffer's first byte.
    std::uint64_t bufferStart_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

} // namespace host
