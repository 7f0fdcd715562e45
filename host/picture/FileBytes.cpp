/*
 * Serves sequential reads from a 64 KiB window of the file: the bytes from at_ up to end_ are
 * unread, and refill moves the window on once the two meet.
 */
#include "host/picture/FileBytes.h"
#include "host/picture/UninitialisedArray.h"

#include "host/picture/Picture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

namespace host {

namespace {

constexpr std::size_t BufferBytes = std::size_t{64} << 10;

} // namespace

FileBytes::FileBytes(int fd, std::uint64_t offset)
    : fd_(fd), buffer_(makeUninitialisedArray<uchar>(BufferBytes)), bufferStart_(offset) {}

bool FileBytes::refill() {
    // Advances by what the last read returned, before end_ is cleared: after a short read of 100
    // bytes at offset 0, the next starts at 100.
    bufferStart_ += end_;
    at_ = 0;
    end_ = 0;
    ssize_t got;
    do {
        got = ::pread(fd_, buffer_.get(), BufferBytes, static_cast<off_t>(bufferStart_));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        throw PictureLoadError(std::string("cannot read the file: ") + std::strerror(errno));
    }
    end_ = static_cast<std::size_t>(got);
    return end_ > 0;
}

std::size_t FileBytes::read(uchar* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (at_ == end_ && !refill()) {
            break;
        }
        // A request may span refills: with 10 bytes left and 30 wanted, 10 are copied first.
        const std::size_t part = std::min(count - done, end_ - at_);
        std::memcpy(out + done, buffer_.get() + at_, part);
        at_ += part;
        done += part;
    }
    return done;
}

} // namespace host
