#pragma once

#include "host/picture/jpeg/Libjpeg.h"

#include <array>
#include <cstdint>

namespace host {

class CompactCoefficients;
class FileSource;

// What a file of several scans (progressive above all) may make the decoder do and hold. Every
// coefficient of such a picture is held until its last scan is read (by libjpeg at full scale,
// 128 bytes a block; else by CompactCoefficients, a few bytes a block), and each scan is a pass
// over some of them. Both follow the entropy-coded bytes the file holds: before each row of
// blocks of a scan is decoded, the blocks its scans have visited and the memory the coefficients
// they have written take so far are held against the scan data read so far
// (FileSource::scanDataRead: marker segments, fill bytes and garbage count for nothing), and a
// file asking for far more than a real photo of its size would is refused there, before that work
// is done or that memory touched. Also ends any file at its 1001st scan.
class ScanWork {
  public:
    explicit ScanWork(FileSource& source) : source_(source) {}

    // Before each step of libjpeg's input and each call for rows (its progress monitor): tells
    // the source where scans begin and end, and holds the work and memory of the next row of
    // blocks against the data; ends the step with an error where they are far more.
    void beforeStep(j_decompress_ptr cinfo);

    // libjpeg has warned that the scan it begins is out of order: it refines coefficients that no
    // scan has sent, or sends again what earlier scans have. A sound file has no such scan; a file
    // that repeats one a thousand times asks for a pass over the picture for a few bytes each. It
    // gets no free work: its rows are paid by its own bytes, and where they are not, the data, and
    // the file, end there.
    void noteScanOutOfOrder() { nextScanOutOfOrder_ = true; }

    // Holds what `coefficients`, in place of libjpeg's own, take.
    void useCompactCoefficients(CompactCoefficients& coefficients) {
        coefficients_ = &coefficients;
    }

    // Lets libjpeg hold the coefficients of the file whose header `cinfo` has read, where this
    // machine has the memory free for them; else ends the step with an error. Compact
    // coefficients are held against the free memory as they grow.
    void allowCoefficients(jpeg_decompress_struct& cinfo);

  private:
    void beforeRow(j_decompress_ptr cinfo);

    FileSource& source_;
    CompactCoefficients* coefficients_ = nullptr;
    std::int64_t mostCoefficientBytes_ = 0;
    std::int64_t visited_ = 0;
    std::int64_t written_ = 0;
    // The scan under way: whether it is out of order, the blocks of its rows decoded and of the
    // one about to be, and the scan data before it.
    bool inScan_ = false;
    bool outputCounted_ = false;
    bool nextScanOutOfOrder_ = false;
    bool scanOutOfOrder_ = false;
    std::int64_t scanVisitsDone_ = 0;
    std::int64_t scanRowVisits_ = 0;
    std::int64_t scanDataBefore_ = 0;
    // The rows of blocks of each component that scans have written so far.
    std::array<JDIMENSION, MAX_COMPONENTS> rowsWritten_{};
};

} // namespace host
