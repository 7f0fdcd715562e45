// A JPEG writer on libjpeg: Qt's writer cannot store progressive, arithmetic-coded or CMYK files,
// nor an EXIF orientation.
#include "tests/support/pictures/PictureFiles.h"

#include "host/picture/jpeg/Libjpeg.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace testsupport {

namespace {

// `manager` must stay the first member: libjpeg keeps only a pointer to it, and leaveWithError
// casts that pointer back to the whole trap.
struct EncoderTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Stands in for libjpeg's error_exit, which must not return to its caller. The message is
// formatted first, while `cinfo` still holds the error's code and parameters; the jump then lands
// in compress, which returns false, and encoded throws with the text.
void leaveWithError(j_common_ptr cinfo) {
    auto* trap = reinterpret_cast<EncoderTrap*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, trap->message);
    std::longjmp(trap->jump, 1);
}

// Rows ready for libjpeg, and how to store them.
struct EncoderInput {
    // The row returned has to stay valid only until the next call, so one buffer can serve every
    // row.
    std::function<const unsigned char*(int y)> rowAt;
    int width, height, components;
    J_COLOR_SPACE inputSpace, fileSpace;
    // Borrowed, and read without a null check: the caller sets all three and keeps what they point
    // to alive until encoded returns. No EXIF or ICC data means an empty string or vector, not a
    // null pointer.
    const JpegOptions* options;
    const std::string* exifSegment;
    const std::vector<std::string>* iccSegments;
};

// The APP2 segments that carry `profile`: "ICC_PROFILE\0", the chunk's number from 1, the
// number of chunks, and at most `chunkBytes` of the profile.
std::vector<std::string> iccSegmentsFor(const std::string& profile, std::size_t chunkBytes) {
    std::vector<std::string> segments;
    // Rounds up: 65520 bytes in chunks of 65519 make 2 segments, and an empty profile makes none.
    // `chunkBytes` must not be 0, and since the number and the count take one byte each, a profile
    // may fill at most 255 chunks.
    const std::size_t count = (profile.size() + chunkBytes - 1) / chunkBytes;
    for (std::size_t i = 0; i < count; ++i) {
        // The explicit length keeps the closing zero byte, which is part of the signature and
        // which a plain C string would lose.
        std::string segment("ICC_PROFILE\0", 12);
        segment += static_cast<char>(i + 1);
        segment += static_cast<char>(count);
        segment += profile.substr(i * chunkBytes, chunkBytes);
        segments.push_back(std::move(segment));
    }
    return segments;
}

// The luminance's sampling factors for `sampling`; the colour components keep one each.
void setSampling(jpeg_compress_struct& cinfo, JpegOptions::Sampling sampling) {
    using Sampling = JpegOptions::Sampling;
    static constexpr struct {
        Sampling sampling;
        int across, down;
    } Factors[] = {{Sampling::S444, 1, 1},
                   {Sampling::S422, 2, 1},
                   {Sampling::S420, 2, 2},
                   {Sampling::S440, 1, 2},
                   {Sampling::S411, 4, 1}};
    // Default matches no entry, so the factors that jpeg_set_colorspace chose stay in place.
    for (const auto& f : Factors) {
        if (f.sampling == sampling) {
            cinfo.comp_info[0].h_samp_factor = f.across;
            cinfo.comp_info[0].v_samp_factor = f.down;
        }
    }
}

// What must outlive the jump out of compress. The scan scripts sit here because `cinfo` only
// points to them and libjpeg reads them until compression ends.
struct EncoderState {
    jpeg_compress_struct cinfo;
    EncoderTrap trap;
    unsigned char* output;
    unsigned long outputSize;
    std::array<jpeg_scan_info, 2> separateScans;
    std::array<jpeg_scan_info, 1 + MAX_COMPONENTS> wholeAcScans;
};

// The DC of every component in a scan, then each component's AC coefficients in one of its own.
void useWholeAcScans(EncoderState& s) {
    const int components = s.cinfo.num_components;
    jpeg_scan_info& dc = s.wholeAcScans[0];
    // Leaves Ss and Se at 0, the DC coefficient alone. A scan that covers less than 0 to 63 is
    // what makes libjpeg treat the script as progressive.
    dc = {};
    dc.comps_in_scan = components;
    for (int c = 0; c < components; ++c) {
        dc.component_index[c] = c;
    }
    for (int c = 0; c < components; ++c) {
        jpeg_scan_info& ac = s.wholeAcScans[static_cast<std::size_t>(c) + 1];
        ac = {};
        // A progressive AC scan may hold one component only, so three components give four scans:
        // one for DC and three for AC. Ah and Al stay 0, so each scan sends its coefficients at
        // full precision and needs no refinement.
        ac.comps_in_scan = 1;
        ac.component_index[0] = c;
        ac.Ss = 1;
        ac.Se = DCTSIZE2 - 1;
    }
    s.cinfo.scan_info = s.wholeAcScans.data();
    s.cinfo.num_scans = 1 + components;
}

// The first component in a sequential scan of its own, the others in a second one.
void useSeparateScans(EncoderState& s) {
    jpeg_scan_info& first = s.separateScans[0];
    first = {};
    first.comps_in_scan = 1;
    first.component_index[0] = 0;
    first.Se = DCTSIZE2 - 1;
    jpeg_scan_info& rest = s.separateScans[1];
    rest = first;
    rest.comps_in_scan = s.cinfo.num_components - 1;
    // Three components put 1 and 2 into the second scan, at positions 0 and 1.
    for (int c = 1; c < s.cinfo.num_components; ++c) {
        rest.component_index[c - 1] = c;
    }
    s.cinfo.scan_info = s.separateScans.data();
    s.cinfo.num_scans = 2;
}

// All libjpeg calls, in a frame without objects that an error's jump would skip.
bool compress(EncoderState& s, const EncoderInput& in) {
    // Returns 0 when called directly and 1 when leaveWithError jumps here. Cleaning up is left to
    // encoded, which does it for both outcomes.
    if (setjmp(s.trap.jump) != 0) {
        return false;
    }
    // `cinfo.err` must be set by now, since even this call reports its errors through it.
    jpeg_CreateCompress(&s.cinfo, JPEG_LIB_VERSION, sizeof s.cinfo);
    // `output` is null at this point, so libjpeg allocates the buffer itself and replaces it with
    // a larger one as the file grows.
    jpeg_mem_dest(&s.cinfo, &s.output, &s.outputSize);
    s.cinfo.image_width = static_cast<JDIMENSION>(in.width);
    s.cinfo.image_height = static_cast<JDIMENSION>(in.height);
    s.cinfo.input_components = in.components;
    s.cinfo.in_color_space = in.inputSpace;
    // Reads the input colour space set above and overwrites the compression parameters, so every
    // option has to follow it.
    jpeg_set_defaults(&s.cinfo);
    // Sets the component count, which the scan scripts use, and resets the sampling factors, so
    // setSampling must come later.
    jpeg_set_colorspace(&s.cinfo, in.fileSpace);
    jpeg_set_quality(&s.cinfo, in.options->quality, TRUE);
    setSampling(s.cinfo, in.options->sampling);
    s.cinfo.arith_code = in.options->arithmetic ? TRUE : FALSE;
    s.cinfo.optimize_coding = in.options->optimised ? TRUE : FALSE;
    // A row count above 0 wins over the block count: libjpeg computes the interval from it for
    // each scan. With 4:2:0 and a width of 64, a row has 4 MCUs, so 2 rows give an interval of 8
    // in a scan of all components.
    s.cinfo.restart_in_rows = in.options->restartRows;
    s.cinfo.restart_interval = static_cast<unsigned>(in.options->restartBlocks);
    // One script at most: `progressive` goes before `separateScans`, and that before
    // `wholeAcScans`. A grey picture has a single component and so passes over `separateScans`.
    if (in.options->progressive) {
        jpeg_simple_progression(&s.cinfo);
    } else if (in.options->separateScans && s.cinfo.num_components > 1) {
        useSeparateScans(s);
    } else if (in.options->wholeAcScans) {
        useWholeAcScans(s);
    }
    jpeg_start_compress(&s.cinfo, TRUE);
    // Extra markers are accepted only between jpeg_start_compress and the first row.
    if (!in.exifSegment->empty()) {
        jpeg_write_marker(&s.cinfo, JPEG_APP0 + 1,
                          reinterpret_cast<const JOCTET*>(in.exifSegment->data()),
                          static_cast<unsigned>(in.exifSegment->size()));
    }
    for (const std::string& chunk : *in.iccSegments) {
        jpeg_write_marker(&s.cinfo, JPEG_APP0 + 2, reinterpret_cast<const JOCTET*>(chunk.data()),
                          static_cast<unsigned>(chunk.size()));
    }
    // jpeg_write_scanlines advances `next_scanline`, so the rows are asked for once each, from the
    // top down.
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(in.rowAt(static_cast<int>(s.cinfo.next_scanline)));
        jpeg_write_scanlines(&s.cinfo, &row, 1);
    }
    // Writes out what is still buffered and sets the final `output` and `outputSize`, which are
    // not complete before.
    jpeg_finish_compress(&s.cinfo);
    return true;
}

// "Exif\0\0" and a TIFF block: the first directory holds the orientation (unless 0) and, for
// Adobe RGB, the way to an EXIF directory with colour space "uncalibrated" and, beyond it, an
// interoperability directory with the index "R03".
std::string exifSegmentFor(int orientation, bool littleEndian, bool adobeRgb) {
    std::string out("Exif\0\0", 6);
    const auto put16 = [&out, littleEndian](unsigned value) {
        const char high = static_cast<char>(value >> 8 & 0xFF),
                   low = static_cast<char>(value & 0xFF);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    };
    // The halves swap along with the bytes: little-endian 0x12345678 becomes 78 56 34 12.
    const auto put32 = [&](std::uint32_t value) {
        put16(littleEndian ? value & 0xFFFF : value >> 16);
        put16(littleEndian ? value >> 16 : value & 0xFFFF);
    };
    // One entry: tag, type, count and a value of up to four bytes, given as its first word(s).
    const auto entry = [&](unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value,
                           bool shortValue) {
        put16(tag);
        put16(type);
        put32(count);
        // A short value fills the first two bytes of the field in either byte order: big-endian
        // orientation 6 is 00 06 00 00, where put32 would give 00 00 00 06.
        if (shortValue) {
            put16(value);
            put16(0);
        } else {
            put32(value);
        }
    };
    // An entry count of 2 bytes, 12 bytes an entry and a 4-byte offset of the next directory.
    const auto directorySize = [](std::uint32_t entries) { return 2 + entries * 12 + 4; };
    // Offsets count from the byte order mark, not from "Exif". With orientation and Adobe RGB, the
    // directories start at 8, 8 + 30 = 38 and 38 + 30 = 68; what is written below must keep to
    // these sizes and this order.
    const std::uint32_t first = 8;
    const std::uint32_t firstEntries = (orientation != 0 ? 1 : 0) + (adobeRgb ? 1 : 0);
    const std::uint32_t exifDirectory = first + directorySize(firstEntries);
    const std::uint32_t interoperability = exifDirectory + directorySize(2);
    out += littleEndian ? "II" : "MM";
    put16(42);
    put32(first);
    put16(firstEntries);
    // Entries go in ascending order of their tags, as TIFF demands, so the orientation comes
    // before the pointer to the EXIF directory.
    if (orientation != 0) {
        entry(0x0112, 3, 1, static_cast<std::uint32_t>(orientation), true);
    }
    if (adobeRgb) {
        entry(0x8769, 4, 1, exifDirectory, false);
    }
    put32(0); // no further directory
    if (adobeRgb) {
        put16(2);
        entry(0xA001, 3, 1, 0xFFFF, true);
        entry(0xA005, 4, 1, interoperability, false);
        put32(0);
        put16(1);
        put16(0x0001);
        put16(2); // ASCII
        put32(4);
        // Four characters fit into the value field itself and are appended as they are, since text
        // does not depend on the byte order.
        out += std::string("R03\0", 4);
        put32(0);
    }
    return out;
}

// Inverted CMYK (255 = no ink) that gives back the colour when multiplied by the inverted black.
std::vector<unsigned char> invertedCmykOf(const QImage& image) {
    std::vector<unsigned char> out;
    out.reserve(static_cast<std::size_t>(image.width()) * image.height() * 4);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = image.pixel(x, y);
            // The brightest channel serves as the inverted black, and the others are scaled up
            // against it: (200, 100, 50) becomes 255, 127, 63 and 200, and 127 * 200 / 255 gives
            // back 99, within rounding of 100.
            const int brightest = std::max({qRed(colour), qGreen(colour), qBlue(colour)});
            const auto ink = [brightest](int channel) {
                // Black has no channel to divide by and is stored as no colour ink with full
                // black: 255, 255, 255, 0.
                return static_cast<unsigned char>(brightest == 0 ? 255 : channel * 255 / brightest);
            };
            out.push_back(ink(qRed(colour)));
            out.push_back(ink(qGreen(colour)));
            out.push_back(ink(qBlue(colour)));
            out.push_back(static_cast<unsigned char>(brightest));
        }
    }
    return out;
}

std::string encoded(const EncoderInput& in);

} // namespace

std::string encodeJpeg(const QImage& image, const JpegOptions& options) {
    if (options.exifOrientation < 0 || options.exifOrientation > 8) {
        throw std::invalid_argument("EXIF orientation must be 0 (none) or 1 to 8");
    }
    using Colour = JpegOptions::Colour;
    // Declared outside the branches because `rowAt` refers to them until encoded returns.
    QImage rows;
    std::vector<unsigned char> cmyk;
    EncoderInput in{};
    in.width = image.width();
    in.height = image.height();
    in.options = &options;
    if (options.colour == Colour::Cmyk || options.colour == Colour::Ycck) {
        cmyk = invertedCmykOf(image);
        const std::size_t stride = static_cast<std::size_t>(image.width()) * 4;
        in.rowAt = [&cmyk, stride](int y) { return cmyk.data() + y * stride; };
        in.components = 4;
        in.inputSpace = JCS_CMYK;
        in.fileSpace = options.colour == Colour::Cmyk ? JCS_CMYK : JCS_YCCK;
    } else {
        const bool gray = options.colour == Colour::Gray;
        // Rows are fetched by constScanLine because QImage pads them to four bytes: 5 RGB pixels
        // take 15 bytes but are stored in 16.
        rows = image.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        in.rowAt = [&rows](int y) { return rows.constScanLine(y); };
        in.components = gray ? 1 : 3;
        in.inputSpace = gray ? JCS_GRAYSCALE : JCS_RGB;
        in.fileSpace = gray                                  ? JCS_GRAYSCALE
                       : options.colour == Colour::StoredRgb ? JCS_RGB
                                                             : JCS_YCbCr;
    }
    const std::string exif = options.exifOrientation == 0 && !options.exifAdobeRgb
                                 ? std::string()
                                 : exifSegmentFor(options.exifOrientation, options.exifLittleEndian,
                                                  options.exifAdobeRgb);
    in.exifSegment = &exif;
    const std::vector<std::string> icc = iccSegmentsFor(options.iccProfile, options.iccChunkBytes);
    in.iccSegments = &icc;
    return encoded(in);
}

// Only Gray is told apart here; any other colour is stored as YCbCr, and a profile in `options` is
// not embedded.
std::string encodeJpegRows(QSize size, const std::function<void(int y, uchar* rgb)>& row,
                           const JpegOptions& options) {
    const bool gray = options.colour == JpegOptions::Colour::Gray;
    // Three bytes a pixel even for grey, because `row` writes RGB in either case.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(size.width()) * 3);
    EncoderInput in{};
    in.rowAt = [&row, &buffer, gray](int y) {
        row(y, buffer.data());
        // Grey rows are the red channel's, packed.
        for (std::size_t x = 0; gray && x < buffer.size() / 3; ++x) {
            // Packing in place works because the read position 3x is never behind the write
            // position x.
            buffer[x] = buffer[3 * x];
        }
        return buffer.data();
    };
    in.width = size.width();
    in.height = size.height();
    in.components = gray ? 1 : 3;
    in.inputSpace = gray ? JCS_GRAYSCALE : JCS_RGB;
    in.fileSpace = gray ? JCS_GRAYSCALE : JCS_YCbCr;
    in.options = &options;
    const std::string exif;
    in.exifSegment = &exif;
    const std::vector<std::string> icc;
    in.iccSegments = &icc;
    return encoded(in);
}

namespace {

std::string encoded(const EncoderInput& in) {
    // Zeroed so that the clean-up below also works if libjpeg fails before it has allocated
    // anything.
    EncoderState state{};
    state.cinfo.err = jpeg_std_error(&state.trap.manager);
    // Comes after jpeg_std_error, which fills in all the handlers, its own error_exit included.
    state.trap.manager.error_exit = leaveWithError;
    const bool done = compress(state, in);
    std::string bytes;
    if (done) {
        bytes.assign(reinterpret_cast<const char*>(state.output), state.outputSize);
    }
    jpeg_destroy_compress(&state.cinfo);
    // jpeg_destroy_compress does not release the memory destination's buffer. It is freed here,
    // after the copy and before the throw, so neither outcome leaks it.
    std::free(state.output);
    if (!done) {
        throw std::runtime_error(std::string("JPEG encoding failed: ") + state.trap.message);
    }
    return bytes;
}

} // namespace

} // namespace testsupport
