#pragma once

#include "host/picture/jpeg/Libjpeg.h"

namespace host {

class AppSegments;
class ArithmeticTail;
class CompactCoefficients;
class FileSource;
class JpegDecompressor;
class ScanWork;

// Every hook of the JPEG decoder into libjpeg, installed here, and the one way back from
// libjpeg's callbacks to the parts of one decode: cinfo->client_data points to this object,
// which knows each part. The hooks, what of libjpeg's each takes, when, which part, and why:
//
//   error manager        err: error_exit, emit_message, output_message; at creation.
//                        JpegDecompressor: an error ends the step under way, not the process;
//                        the warnings that say the data ended are noted; nothing is printed.
//   source manager       src; at creation. FileSource: segments handed on only once whole;
//                        where the file and its data end; the scan data read; garbage bounded.
//   restart resync       src->resync_to_restart; at creation. JpegDecompressor: a restart
//                        marker that is not the one due ends the data.
//   APP1, APP2           jpeg_set_marker_processor; at creation. AppSegments: the EXIF block
//                        and the ICC profile, kept up to a bound.
//   progress monitor     progress->progress_monitor; at creation. Here and ScanWork: called
//                        before each step of the input and each call for rows, it puts in the
//                        decoder's hooks below, tells FileSource where scans begin and end, and
//                        holds the work and memory against the data.
//   block arrays         mem->request_virt_barray; before jpeg_start_decompress, at a reduced
//                        scale. CompactCoefficients: libjpeg's whole-image coefficient arrays
//                        are not asked for.
//   coefficients         coef (jpegint.h); at the first progress call, at a reduced scale.
//                        CompactCoefficients: the coefficients held compactly.
//   entropy decoder      entropy->start_pass and decode_mcu (jpegint.h); at the first progress
//                        call, in an arithmetic-coded file. ArithmeticTail: where the decoder
//                        begins to make blocks up.
//
// Fields of libjpeg's private structures (jpegint.h) that the parts read or set beside the hooks:
// global_state (ScanWork, here); inputctl->consume_input, eoi_reached and finish_input_pass, and
// coef->consume_data (ScanWork, CompactCoefficients); master->last_good_iMCU_row, first_MCU_col
// and last_MCU_col, entropy->insufficient_data, idct->inverse_DCT and coef_bits
// (CompactCoefficients); marker->next_restart_num (JpegDecompressor, ArithmeticTail). Their
// layout is libjpeg-turbo 2.1's, which LibjpegLayoutTest pins.
class LibjpegHooks {
  public:
    LibjpegHooks(JpegDecompressor& decompressor, FileSource& source, AppSegments& segments,
                 ArithmeticTail& tail, ScanWork& work)
        : decompressor_(decompressor), source_(source), segments_(segments), tail_(tail),
          work_(work) {}

    // The hooks of a decompressor just created: all but the decoder's own.
    void install(jpeg_decompress_struct& cinfo);
    // The compact coefficients in place of libjpeg's, for a decompressor whose header is read,
    // before jpeg_start_decompress.
    void useCompactCoefficients(jpeg_decompress_struct& cinfo, CompactCoefficients& coefficients);

    static LibjpegHooks& of(j_common_ptr cinfo) {
        return *static_cast<LibjpegHooks*>(cinfo->client_data);
    }
    static LibjpegHooks& of(j_decompress_ptr cinfo) {
        return *static_cast<LibjpegHooks*>(cinfo->client_data);
    }

    JpegDecompressor& decompressor() { return decompressor_; }
    FileSource& source() { return source_; }
    AppSegments& segments() { return segments_; }
    ArithmeticTail& tail() { return tail_; }
    CompactCoefficients& coefficients() { return *coefficients_; }

    // libjpeg's own request for a block array, which the compact coefficients stand in front of.
    jvirt_barray_ptr requestBlockArray(j_common_ptr cinfo, int pool, boolean preZero,
                                       JDIMENSION blocksPerRow, JDIMENSION rows,
                                       JDIMENSION rowsAtATime) const {
        return (*libjpegRequestBlockArray_)(cinfo, pool, preZero, blocksPerRow, rows, rowsAtATime);
    }

  private:
    static void monitor(j_common_ptr cinfo);
    void step(j_decompress_ptr cinfo);

    JpegDecompressor& decompressor_;
    FileSource& source_;
    AppSegments& segments_;
    ArithmeticTail& tail_;
    ScanWork& work_;
    CompactCoefficients* coefficients_ = nullptr;
    jpeg_progress_mgr progress_{};
    bool decoderHooked_ = false;
    jvirt_barray_ptr (*libjpegRequestBlockArray_)(j_common_ptr, int, boolean, JDIMENSION,
                                                  JDIMENSION, JDIMENSION) = nullptr;
};

// Ends the libjpeg step under way with `why`, as a libjpeg error does (JpegDecompressor's trap).
[[noreturn]] void failJpegStep(j_common_ptr cinfo, const char* why);

// Ends the libjpeg step under way because the picture must be decoded again with every scan
// (CompactCoefficients::EveryScanNeeded).
[[noreturn]] void needEveryScan(j_common_ptr cinfo);

} // namespace host
