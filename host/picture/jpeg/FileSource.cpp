#include "host/picture/jpeg/FileSource.h"
#include "host/picture/UninitialisedArray.h"
#include "host/picture/jpeg/LibjpegHooks.h"

#include <jerror.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace host {

namespace {

// Room for the longest marker segment held back (its code byte, length and 65533 bytes) and a
// block read after it.
constexpr std::size_t ReadBytes = std::size_t{64} * 1024;
// A segment still held has at most 65535 bytes in the buffer, so a full ReadBytes always fits
// behind it. A read of zero bytes therefore means the end of the file, not a full buffer.
constexpr std::size_t Capacity = 2 * ReadBytes + 16;

// Garbage that no decoder needs is read up to the larger of this and the scan data read so far.
constexpr std::int64_t LeastGarbageAllowed = std::int64_t{1} << 20;
// A scan that is skipped may hold this many times the scan data read before it: real photos' scans
// reach 1.75 times (a 12000x9000 photo's second scan), photos of noise at quality 100 2.3.
constexpr std::int64_t SkippedScanPerByteBefore = 4;

constexpr unsigned ScanHeader = 0xDA;
constexpr unsigned ImageStart = 0xD8;
constexpr unsigned Temporary = 0x01;

// Static, since libjpeg goes on reading these bytes after refill() has returned.
constexpr JOCTET EndOfImage[] = {0xFF, JPEG_EOI};

// Markers without a segment after them.
bool standsAlone(unsigned code) {
    return code == ImageStart || code == JPEG_EOI || code == Temporary ||
           isRestartMarker(static_cast<int>(code));
}

void warn(j_decompress_ptr cinfo, int code) {
    cinfo->err->msg_code = code;
    (*cinfo->err->emit_message)(reinterpret_cast<j_common_ptr>(cinfo), -1);
}

[[noreturn]] void fail(j_decompress_ptr cinfo, int code) {
    cinfo->err->msg_code = code;
    (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    // error_exit does not return; should it, nothing more can be read.
    std::abort();
}

} // namespace

FileSource::FileSource(int fd) : fd_(fd), buffer_(makeUninitialisedArray<JOCTET>(Capacity)) {
    manager_.init_source = start;
    manager_.fill_input_buffer = fill;
    manager_.skip_input_data = skip;
    manager_.resync_to_restart = jpeg_resync_to_restart;
    manager_.term_source = stop;
    manager_.next_input_byte = nullptr;
    manager_.bytes_in_buffer = 0;
}

void FileSource::install(jpeg_decompress_struct& cinfo) {
    cinfo.src = &manager_;
}

std::int64_t FileSource::consumed() const {
    if (gaveEnd_) {
        return base_ + static_cast<std::int64_t>(filled_);
    }
    return base_ + static_cast<std::int64_t>(handed_ - manager_.bytes_in_buffer);
}

bool FileSource::dataFollows(j_decompress_ptr cinfo) {
    if (manager_.bytes_in_buffer == 0) {
        refill(cinfo);
    }
    if (gaveEnd_) {
        return false;
    }
    const JOCTET* next = manager_.next_input_byte;
    return manager_.bytes_in_buffer < 2 || next[0] != 0xFF || next[1] != JPEG_EOI;
}

void FileSource::scanStarted() {
    if (inScan_) {
        return;
    }
    inScan_ = true;
    scanStart_ = consumed();
}

void FileSource::scanEnded() {
    if (inScan_) {
        dropRestOfScan(mostGarbage(), false);
    }
}

void FileSource::skipScan() {
    scanStarted();
    dropRestOfScan(std::max(LeastGarbageAllowed, SkippedScanPerByteBefore * scanDataRead()), true);
}

void FileSource::dropRestOfScan(std::int64_t allowance, bool asData) {
    scanDataBefore_ = scanDataRead();
    inScan_ = false;
    if (gaveEnd_) {
        return;
    }
    // What libjpeg was handed and has not taken goes back, to be dropped here.
    handed_ -= manager_.bytes_in_buffer;
    manager_.bytes_in_buffer = 0;
    if (stretchAt(consumed()) != nullptr) {
        dropping_ = true;
        droppingData_ = asData;
        dropAllowance_ = allowance;
    }
}

std::int64_t FileSource::scanDataRead() const {
    if (!inScan_) {
        return scanDataBefore_;
    }
    const Stretch* scan = stretchAt(scanStart_);
    if (scan == nullptr) {
        return scanDataBefore_;
    }
    return scanDataBefore_ +
           std::max<std::int64_t>(0, std::min(consumed(), scan->end) - scanStart_);
}

std::int64_t FileSource::mostGarbage() const {
    return std::max(LeastGarbageAllowed, scanDataRead());
}

const FileSource::Stretch* FileSource::stretchAt(std::int64_t offset) const {
    for (const Stretch& stretch : stretches_) {
        if (stretch.begin <= offset && offset < stretch.end) {
            return &stretch;
        }
    }
    return nullptr;
}

FileSource& FileSource::of(j_decompress_ptr cinfo) {
    return LibjpegHooks::of(cinfo).source();
}

void FileSource::start(j_decompress_ptr) {}

boolean FileSource::fill(j_decompress_ptr cinfo) {
    of(cinfo).refill(cinfo);
    return TRUE;
}

void FileSource::skip(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr& source = *cinfo->src;
    if (count <= 0) {
        return;
    }
    while (static_cast<size_t>(count) > source.bytes_in_buffer) {
        count -= static_cast<long>(source.bytes_in_buffer);
        // refill() takes the handed bytes as used up. With 10 bytes left and 25 to skip, 15 are
        // still to go after it.
        source.bytes_in_buffer = 0;
        of(cinfo).refill(cinfo);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<size_t>(count);
}

void FileSource::stop(j_decompress_ptr) {}

// Moves the bytes libjpeg has taken out of the buffer.
void FileSource::shiftTaken() {
    if (handed_ == 0) {
        return;
    }
    std::memmove(buffer_.get(), buffer_.get() + handed_, filled_ - handed_);
    filled_ -= handed_;
    base_ += static_cast<std::int64_t>(handed_);
    if (holding()) {
        segmentStart_ -= handed_;
    }
    handed_ = 0;
    // Only the stretch the scan under way reads, and those from here on, are still needed.
    while (!stretches_.empty() && stretches_.front().end <= base_ &&
           !(inScan_ && stretches_.front().begin <= scanStart_ &&
             scanStart_ < stretches_.front().end)) {
        stretches_.pop_front();
    }
}

void FileSource::refill(j_decompress_ptr cinfo) {
    // libjpeg asks for more only once it has taken all it was handed.
    shiftTaken();
    for (;;) {
        if (dropping_) {
            dropGarbage();
        }
        if (!dropping_) {
            const std::size_t releasable = holding() ? segmentStart_ : filled_;
            if (releasable > 0) {
                manager_.next_input_byte = buffer_.get();
                manager_.bytes_in_buffer = releasable;
                handed_ = releasable;
                return;
            }
        }
        if (fileEnded_) {
            // Premature end: warn as libjpeg's own sources do, and end the image here.
            gaveEnd_ = true;
            manager_.next_input_byte = EndOfImage;
            manager_.bytes_in_buffer = sizeof EndOfImage;
            warn(cinfo, JWRN_JPEG_EOF);
            return;
        }
        ssize_t got = 0;
        do {
            got = ::read(fd_, buffer_.get() + filled_, std::min(ReadBytes, Capacity - filled_));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            fail(cinfo, JERR_FILE_READ);
        }
        if (got == 0) {
            // A segment the file cuts short is never handed on: the image ends before it.
            fileEnded_ = true;
            endedInsideData_ = place_ == Place::Data || place_ == Place::DataFF;
            if (holding()) {
                filled_ = segmentStart_;
            }
            if (!stretches_.empty() && stretches_.back().end == Open) {
                // 0xFF bytes that end the file are fill.
                stretches_.back().end = place_ == Place::DataFF ? runOfFFs_ : offsetOf(filled_);
            }
            place_ = Place::Done;
            continue;
        }
        const std::size_t from = filled_;
        filled_ += static_cast<std::size_t>(got);
        follow(from);
    }
}

// Drops what is left of a scan's data once the decoder is done with it, as far as it is in the
// buffer. Past the bound, the file ends where libjpeg stands.
void FileSource::dropGarbage() {
    const Stretch* stretch = stretchAt(base_);
    if (stretch == nullptr) {
        dropping_ = false;
        return;
    }
    const std::int64_t take = std::min(stretch->end, offsetOf(filled_)) - base_;
    if (take > dropAllowance_) {
        skippedScanCut_ = skippedScanCut_ || droppingData_;
        endFileAt(0);
        return;
    }
    const auto bytes = static_cast<std::size_t>(take);
    std::memmove(buffer_.get(), buffer_.get() + bytes, filled_ - bytes);
    filled_ -= bytes;
    base_ += take;
    if (holding()) {
        segmentStart_ -= bytes;
    }
    dropAllowance_ -= take;
    if (droppingData_) {
        scanDataBefore_ += take;
    }
    // Else more of it is to be read.
    dropping_ = base_ != stretch->end;
}

// The file ends at buffer_[at]: nothing of it from there on is read or handed on.
void FileSource::endFileAt(std::size_t at) {
    endedInsideData_ = place_ == Place::Data || place_ == Place::DataFF;
    if (!stretches_.empty() && stretches_.back().end == Open) {
        stretches_.back().end = offsetOf(at);
    }
    filled_ = at;
    fileEnded_ = true;
    dropping_ = false;
    place_ = Place::Done;
}

// Counts `count` bytes at buffer_[at] that are no marker and that no decoder needs, in a row;
// past the bound, the file ends at the first of them beyond it. Tells whether it goes on.
bool FileSource::garbage(std::size_t at, std::size_t count) {
    const std::int64_t allowed = mostGarbage() - garbageInARow_;
    if (static_cast<std::int64_t>(count) > allowed) {
        endFileAt(at + static_cast<std::size_t>(std::max<std::int64_t>(0, allowed)));
        return false;
    }
    garbageInARow_ += static_cast<std::int64_t>(count);
    return true;
}

void FileSource::follow(std::size_t from) {
    const JOCTET* bytes = buffer_.get();
    std::size_t at = from;
    while (at < filled_) {
        switch (place_) {
        case Place::Markers: {
            const void* mark = std::memchr(bytes + at, 0xFF, filled_ - at);
            const std::size_t next =
                mark == nullptr
                    ? filled_
                    : static_cast<std::size_t>(static_cast<const JOCTET*>(mark) - bytes);
            // Bytes between marker segments that are no marker: libjpeg skips them.
            if (!garbage(at, next - at)) {
                return;
            }
            at = next;
            if (mark != nullptr) {
                ++at;
                place_ = Place::MarkerCode;
            }
            break;
        }
        case Place::Data: {
            const void* mark = std::memchr(bytes + at, 0xFF, filled_ - at);
            const std::size_t next =
                mark == nullptr
                    ? filled_
                    : static_cast<std::size_t>(static_cast<const JOCTET*>(mark) - bytes);
            noteNonzeroData(at, next);
            if (mark == nullptr) {
                at = filled_;
                break;
            }
            runOfFFs_ = offsetOf(next);
            at = next + 1;
            place_ = Place::DataFF;
            break;
        }
        case Place::MarkerCode:
        case Place::DataFF: {
            const bool inData = place_ == Place::DataFF;
            // Fill bytes before a marker.
            std::size_t code = at;
            while (code < filled_ && bytes[code] == 0xFF) {
                ++code;
            }
            if (!garbage(at, code - at)) {
                return;
            }
            at = code;
            if (at == filled_) {
                break;
            }
            // A stuffed zero, or a restart marker inside the data; else a marker.
            if (bytes[at] == 0x00 || (inData && isRestartMarker(bytes[at]))) {
                place_ = inData ? Place::Data : Place::Markers;
                if (inData) {
                    garbageInARow_ = 0;
                    // A data byte 0xFF, or a restart marker.
                    lastNonzeroData_ = offsetOf(at + 1);
                }
            } else {
                if (inData) {
                    Stretch& data = stretches_.back();
                    data.end = runOfFFs_;
                    data.zerosFrom = std::max(data.begin, lastNonzeroData_);
                }
                beginMarker(at);
            }
            ++at;
            break;
        }
        case Place::Length:
            length_ = length_ << 8 | bytes[at];
            ++at;
            if (++lengthBytesRead_ == 2) {
                // The length counts its own two bytes.
                remaining_ = length_ > 2 ? length_ - 2 : 0;
                place_ = Place::Segment;
                if (remaining_ == 0) {
                    endSegment(at);
                }
            }
            break;
        case Place::Segment: {
            const std::size_t take = std::min(remaining_, filled_ - at);
            at += take;
            remaining_ -= take;
            if (remaining_ == 0) {
                endSegment(at);
            }
            break;
        }
        case Place::Done:
            at = filled_;
            break;
        }
    }
}

void FileSource::beginMarker(std::size_t at) {
    garbageInARow_ = 0;
    code_ = buffer_[at];
    segmentStart_ = at;
    if (standsAlone(code_)) {
        place_ = code_ == JPEG_EOI ? Place::Done : Place::Markers;
        return;
    }
    place_ = Place::Length;
    lengthBytesRead_ = 0;
    length_ = 0;
}

// Notes where the last byte that is not zero lies in the data at buffer_[from, to).
void FileSource::noteNonzeroData(std::size_t from, std::size_t to) {
    for (std::size_t at = to; at > from; --at) {
        if (buffer_[at - 1] != 0) {
            lastNonzeroData_ = offsetOf(at);
            return;
        }
    }
}

bool FileSource::readsTrailingZeros() const {
    if (!inScan_) {
        return false;
    }
    const Stretch* scan = stretchAt(scanStart_);
    return scan != nullptr && scan->zerosFrom < scan->end && consumed() > scan->zerosFrom;
}

// The segment ended just before buffer_[at]; a scan header's data begins there.
void FileSource::endSegment(std::size_t at) {
    if (code_ == ScanHeader) {
        place_ = Place::Data;
        stretches_.push_back({offsetOf(at), Open, Open});
        lastNonzeroData_ = offsetOf(at);
    } else {
        place_ = Place::Markers;
    }
}

} // namespace host
