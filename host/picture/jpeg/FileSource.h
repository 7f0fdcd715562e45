#pragma once

// clang-format off
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
// clang-format on

#include <cstddef>
#include <cstdint>
#include <memory>

namespace host {

// The file a decompressor reads, from the descriptor's current offset, in blocks. libjpeg is
// handed a marker segment only once the segment is whole, and at the file's end an end-of-image
// marker in place of the rest. So a file cut inside its entropy-coded data decodes as far as the
// data goes, and one cut inside a table, a marker segment or a scan header ends with the scans
// before it, exactly as if it had been cut right after them.
// libjpeg's stdio source takes a read error for the end of the file and does not tell that the
// end was reached, which the decoder needs to know; nor does it know where segments end.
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

  private:
    struct Manager {
        jpeg_source_mgr pub;
        FileSource* self;
    };
    // Where the bytes read so far stand in the file's structure.
    enum class Place { Markers, MarkerCode, Length, Segment, Data, DataFF, Done };

    static FileSource& of(j_decompress_ptr cinfo);
    static void start(j_decompress_ptr cinfo);
    static boolean fill(j_decompress_ptr cinfo);
    static void skip(j_decompress_ptr cinfo, long count);
    static void stop(j_decompress_ptr cinfo);

    void refill(j_decompress_ptr cinfo);
    void follow(std::size_t from);
    void beginMarker(std::size_t at);
    void endSegment();
    bool holding() const { return place_ == Place::Length || place_ == Place::Segment; }

    Manager manager_{};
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
};

} // namespace host
