#pragma once

#include "host/picture/jpeg/Libjpeg.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>

namespace host {

// The file a decompressor reads, from the descriptor's current offset, in blocks. libjpeg is
// handed a marker segment only once the segment is whole, and at the file's end an end-of-image
// marker in place of the rest. So a file cut inside its entropy-coded data decodes as far as the
// data goes, and one cut inside a table, a marker segment or a scan header ends with the scans
// before it, exactly as if it had been cut right after them.
// libjpeg's stdio source takes a read error for the end of the file and does not tell that the
// end was reached, which the decoder needs to know; nor does it know where segments end.
//
// It also counts the entropy-coded bytes that scans have read, which every work budget is held
// against (comments, APPn and other marker segments, fill bytes and garbage buy nothing), and it
// bounds the search for a marker: bytes that are no marker and that no decoder needs, after a
// scan's data or between marker segments, are read up to the larger of 1 MiB and the scan data
// read so far; past that, the file ends there.
class FileSource {
  public:
    explicit FileSource(int fd);
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() = default;

    // Makes `cinfo` read from this source.
    void install(jpeg_decompress_struct& cinfo);

    // Whether the file has ended and libjpeg been given the end-of-image marker in its place.
    bool reachedFileEnd() const { return gaveEnd_; }
    // Whether it ended inside entropy-coded data, not between or inside marker segments (after
    // which the data before is whole).
    bool endedInsideData() const { return endedInsideData_; }

    // How many bytes of the file libjpeg has taken so far.
    std::int64_t consumed() const;

    // Whether what libjpeg reads next is entropy-coded data: neither the file's end nor an
    // end-of-image marker. May read the file, so only inside a trapped step.
    bool dataFollows(j_decompress_ptr cinfo);

    // libjpeg begins to decode a scan's entropy-coded data, which starts where it stands.
    void scanStarted();
    // The decoder is done with the scan: the rest of its data, up to the next marker, is garbage
    // and is dropped unread by libjpeg, up to the bound; past the bound the file ends.
    void scanEnded();
    // The decoder skips the scan it has begun: its data, up to the next marker, is dropped unread
    // by libjpeg and counts as scan data. Since where it ends cannot be told from where garbage
    // begins without decoding it, it may be as long as four times the scan data read before it
    // (and 1 MiB at least), more than a real photo's scans reach; past that the file ends there.
    void skipScan();
    // Whether a skipped scan's data ran past that bound, so that the scans after it, if any, were
    // not read.
    bool skippedScanCut() const { return skippedScanCut_; }
    // The entropy-coded bytes the scans have read so far, fill bytes and garbage left out.
    std::int64_t scanDataRead() const;

    // Whether the decoder of the scan under way has read into the zero bytes that end its data.
    // An arithmetic encoder leaves them out: by the coding's convention the decoder makes them
    // up itself once it meets the end, so there the data has in effect ended.
    bool readsTrailingZeros() const;

  private:
    // Where the bytes read so far stand in the file's structure.
    enum class Place { Markers, MarkerCode, Length, Segment, Data, DataFF, Done };
    // Entropy-coded data found in the file: from just after a scan header to the first 0xFF of
    // the marker after it, or, while that is not read yet, open; and where the zero bytes that
    // end it, if any, begin.
    struct Stretch {
        std::int64_t begin;
        std::int64_t end;
        std::int64_t zerosFrom;
    };
    static constexpr std::int64_t Open = std::numeric_limits<std::int64_t>::max();

    static FileSource& of(j_decompress_ptr cinfo);
    static void start(j_decompress_ptr cinfo);
    static boolean fill(j_decompress_ptr cinfo);
    static void skip(j_decompress_ptr cinfo, long count);
    static void stop(j_decompress_ptr cinfo);

    void refill(j_decompress_ptr cinfo);
    void shiftTaken();
    void dropGarbage();
    void endFileAt(std::size_t at);
    bool garbage(std::size_t at, std::size_t count);
    void follow(std::size_t from);
    void beginMarker(std::size_t at);
    void endSegment(std::size_t at);
    void noteNonzeroData(std::size_t from, std::size_t to);
    bool holding() const { return place_ == Place::Length || place_ == Place::Segment; }
    std::int64_t offsetOf(std::size_t at) const { return base_ + static_cast<std::int64_t>(at); }
    const Stretch* stretchAt(std::int64_t offset) const;
    std::int64_t mostGarbage() const;
    void dropRestOfScan(std::int64_t allowance, bool asData);

    jpeg_source_mgr manager_{};
    int fd_;
    std::unique_ptr<JOCTET[]> buffer_;
    // The bytes read and not yet taken: buffer_[0, filled_) from file offset `base_` on, of which
    // the first `handed_` were handed to libjpeg last.
    std::int64_t base_ = 0;
    std::size_t filled_ = 0;
    std::size_t handed_ = 0;
    bool fileEnded_ = false;
    bool gaveEnd_ = false;
    bool endedInsideData_ = false;

    Place place_ = Place::Markers;
    // The marker being read: its code, where its code byte lies in the buffer (held back from
    // there while its segment is not whole), its length, and what is left of its segment.
    unsigned code_ = 0;
    std::size_t segmentStart_ = 0;
    int lengthBytesRead_ = 0;
    unsigned length_ = 0;
    std::size_t remaining_ = 0;
    // Where the run of 0xFF bytes that may end the data began, and where the data read so far
    // last held a byte that is not zero.
    std::int64_t runOfFFs_ = 0;
    std::int64_t lastNonzeroData_ = 0;
    // Bytes that no decoder needs read in a row between marker segments, fill bytes among them.
    std::int64_t garbageInARow_ = 0;

    // The stretches of data from the one the scan under way reads on.
    std::deque<Stretch> stretches_;
    // The data bytes of the scans before the one under way, and where that one began.
    std::int64_t scanDataBefore_ = 0;
    bool inScan_ = false;
    std::int64_t scanStart_ = 0;
    // The rest of a scan's data being dropped, whether as data of a skipped scan, and how much
    // more of it may be.
    bool dropping_ = false;
    bool droppingData_ = false;
    bool skippedScanCut_ = false;
    std::int64_t dropAllowance_ = 0;
};

} // namespace host
