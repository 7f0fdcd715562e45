/*
 * Decodes JPEGs held in memory with plain libjpeg calls, giving either a whole picture or the byte
 * position at which each row of MCUs was used up. The entry points set up the decoder and its
 * error handling, then pass them to a helper that makes the libjpeg calls. A fatal error jumps
 * back into that helper, which returns false; the entry point then destroys the decoder and
 * throws.
 */
#include "tests/picture/LibjpegReference.h"

#include "host/picture/jpeg/Libjpeg.h"

#include <QSysInfo>

#include <csetjmp>
#include <cstddef>
#include <stdexcept>

namespace picturetest {

namespace {

// `manager` must stay first: libjpeg hands back only the pointer to it, which `leave` casts to the
// whole Trap to find `jump`.
struct Trap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void leave(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<Trap*>(cinfo->err)->jump, 1);
}

// Warnings are silenced here but do not jump, so damaged data that libjpeg can carry on past still
// gives a picture.
void quiet(j_common_ptr) {}

// The first calls of every decode: `cinfo` made, reading `jpeg`, its header read.
void readHeader(jpeg_decompress_struct& cinfo, const std::string& jpeg) {
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
}

// All libjpeg calls, in a frame without objects that an error's jump would skip.
bool decode(jpeg_decompress_struct& cinfo, Trap& trap, const std::string& jpeg, int numerator,
            bool cmyk, QImage& image) {
    if (setjmp(trap.jump) != 0) {
        return false;
    }
    readHeader(cinfo, jpeg);
    cinfo.scale_num = static_cast<unsigned>(numerator);
    cinfo.scale_denom = 8;
    // Each choice writes four bytes a pixel, as Format_RGB32 rows hold. The byte order follows the
    // machine's, since QRgb is an integer; for CMYK the four bytes are the raw samples, not a
    // colour to show.
    cinfo.out_color_space = cmyk                                            ? JCS_CMYK
                            : QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX
                                                                            : JCS_EXT_XRGB;
    jpeg_start_decompress(&cinfo);
    image = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                   QImage::Format_RGB32);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// `row` is the caller's, so that an error's jump skips no destructor.
bool rowEnds(jpeg_decompress_struct& cinfo, Trap& trap, const std::string& jpeg,
             std::vector<unsigned char>& row, std::vector<std::size_t>& ends) {
    if (setjmp(trap.jump) != 0) {
        return false;
    }
    readHeader(cinfo, jpeg);
    jpeg_start_decompress(&cinfo);
    row.resize(static_cast<std::size_t>(cinfo.output_width) *
               static_cast<std::size_t>(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows = row.data();
        jpeg_read_scanlines(&cinfo, &rows, 1);
        // One call can finish no row of MCUs or several; those finished together get the same end.
        // With 400 of 1000 bytes left in the buffer, the end is 600.
        while (ends.size() < cinfo.input_iMCU_row) {
            ends.push_back(jpeg.size() - cinfo.src->bytes_in_buffer);
        }
    }
    return true;
}

QImage decoded(const std::string& jpeg, int numerator, bool cmyk) {
    jpeg_decompress_struct cinfo{};
    Trap trap{};
    cinfo.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = leave;
    trap.manager.output_message = quiet;
    QImage image;
    const bool done = decode(cinfo, trap, jpeg, numerator, cmyk, image);
    // Runs after failure too, before the throw, so libjpeg's memory is freed either way.
    jpeg_destroy_decompress(&cinfo);
    if (!done) {
        throw std::runtime_error("libjpeg cannot decode the reference picture");
    }
    return image;
}

} // namespace

// `numerator` is in eighths: 8 is full size, and 2 makes a width of 100 into 25.
QImage libjpegDecode(const std::string& jpeg, int numerator) {
    return decoded(jpeg, numerator, false);
}

QImage libjpegDecodeCmyk(const std::string& jpeg, int numerator) {
    return decoded(jpeg, numerator, true);
}

std::vector<std::size_t> libjpegRowEnds(const std::string& jpeg) {
    jpeg_decompress_struct cinfo{};
    Trap trap{};
    cinfo.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = leave;
    trap.manager.output_message = quiet;
    std::vector<unsigned char> row;
    std::vector<std::size_t> ends;
    const bool done = rowEnds(cinfo, trap, jpeg, row, ends);
    jpeg_destroy_decompress(&cinfo);
    if (!done) {
        throw std::runtime_error("libjpeg cannot decode the reference picture");
    }
    return ends;
}

} // namespace picturetest
