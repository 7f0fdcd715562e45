#include "host/picture/jpeg/LibjpegHooks.h"

#include "host/picture/jpeg/AppSegments.h"
#include "host/picture/jpeg/ArithmeticTail.h"
#include "host/picture/jpeg/CompactCoefficients.h"
#include "host/picture/jpeg/FileSource.h"
#include "host/picture/jpeg/JpegDecompressor.h"
#include "host/picture/jpeg/ScanWork.h"

#include <jpegint.h>

namespace host {

// The hooks reach into the private structures of this version; another lays them out otherwise.
static_assert(LIBJPEG_TURBO_VERSION_NUMBER >= 2001000 && LIBJPEG_TURBO_VERSION_NUMBER < 2002000,
              "the JPEG decoder's hooks are written for libjpeg-turbo 2.1");

void LibjpegHooks::install(jpeg_decompress_struct& cinfo) {
    cinfo.client_data = this;
    source_.install(cinfo);
    cinfo.src->resync_to_restart = JpegDecompressor::resync;
    AppSegments::install(cinfo);
    progress_.progress_monitor = monitor;
    cinfo.progress = &progress_;
}

void LibjpegHooks::useCompactCoefficients(jpeg_decompress_struct& cinfo,
                                          CompactCoefficients& coefficients) {
    coefficients_ = &coefficients;
    libjpegRequestBlockArray_ = cinfo.mem->request_virt_barray;
    cinfo.mem->request_virt_barray = CompactCoefficients::requestOneBlock;
}

void LibjpegHooks::monitor(j_common_ptr cinfo) {
    if (cinfo->is_decompressor) {
        of(cinfo).step(reinterpret_cast<j_decompress_ptr>(cinfo));
    }
}

// libjpeg calls the monitor only once jpeg_start_decompress has built the decoder, and before its
// first step: the decoder's own hooks go in then.
void LibjpegHooks::step(j_decompress_ptr cinfo) {
    if (!decoderHooked_) {
        decoderHooked_ = true;
        if (coefficients_ != nullptr) {
            coefficients_->install(cinfo);
        }
        if (cinfo->arith_code) {
            tail_.install(cinfo);
        }
    }
    work_.beforeStep(cinfo);
}

} // namespace host
