// The JPEG decoder's hooks (host/picture/jpeg/LibjpegHooks.h) reach into libjpeg's private
// structures as libjpeg-turbo 2.1 lays them out. These fail, loudly, where the headers or the
// library the loader is built and run with are another: its private fields would hold other
// things, and the decoder would read and write the wrong memory.
#include "host/picture/jpeg/Libjpeg.h"

#include "tests/support/pictures/PictureFiles.h"

#include <jerror.h>
#include <jpegint.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <string>

namespace {

TEST(LibjpegLayoutTest, TheHeadersAreLibjpegTurbo21) {
    EXPECT_EQ(LIBJPEG_TURBO_VERSION_NUMBER / 1000, 2001)
        << "built with libjpeg-turbo " << LIBJPEG_TURBO_VERSION_NUMBER
        << "; the hooks into its private structures are written for 2.1";
    EXPECT_EQ(JPEG_LIB_VERSION, 62);
}

// The library's own table of messages is the headers': another version has other messages.
TEST(LibjpegLayoutTest, TheLibraryIsTheHeaders) {
    jpeg_error_mgr errors{};
    jpeg_std_error(&errors);
    EXPECT_EQ(errors.last_jpeg_message, static_cast<int>(JMSG_LASTMSGCODE) - 1)
        << "the libjpeg run is not the one the loader was built with";
    EXPECT_NE(std::string(errors.jpeg_message_table[JMSG_COPYRIGHT]).find("libjpeg-turbo"),
              std::string::npos);
}

struct Trap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void leave(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<Trap*>(cinfo->err)->jump, 1);
}

// The fields the hooks read, once libjpeg has read a whole progressive file, hold what they hold
// in libjpeg-turbo 2.1: each where the hooks look for it.
struct Fields {
    int globalState = 0;
    bool multipleScans = false;
    bool endReached = false;
    bool consumesMarkers = false;
    JDIMENSION lastGoodRow = 0;
    JDIMENSION firstColumn = 1;
    JDIMENSION lastColumn = 0;
    int dcBits = -2;
    int acBits = -2;
    bool insufficientData = true;
    int nextRestart = -1;
    bool inverseDct = false;
};

bool readWhole(jpeg_decompress_struct& cinfo, Trap& trap, const std::string& jpeg, Fields& fields) {
    if (setjmp(trap.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 2;
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    fields.globalState = cinfo.global_state;
    fields.multipleScans = cinfo.inputctl->has_multiple_scans != 0;
    fields.endReached = cinfo.inputctl->eoi_reached != 0;
    fields.consumesMarkers = cinfo.inputctl->consume_input != cinfo.coef->consume_data;
    fields.lastGoodRow = cinfo.master->last_good_iMCU_row;
    fields.firstColumn = cinfo.master->first_MCU_col[0];
    fields.lastColumn = cinfo.master->last_MCU_col[0];
    fields.dcBits = cinfo.coef_bits[0][0];
    fields.acBits = cinfo.coef_bits[0][63];
    fields.insufficientData = cinfo.entropy->insufficient_data != 0;
    fields.nextRestart = cinfo.marker->next_restart_num;
    fields.inverseDct = cinfo.idct->inverse_DCT[0] != nullptr;
    return true;
}

TEST(LibjpegLayoutTest, ThePrivateFieldsHoldWhatTheHooksRead) {
    const std::string jpeg =
        testsupport::encodeJpeg(testsupport::photoLikeImage(100, 60), {.progressive = true});
    jpeg_decompress_struct cinfo{};
    Trap trap{};
    cinfo.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = leave;
    Fields fields;
    const bool read = readWhole(cinfo, trap, jpeg, fields);
    const JDIMENSION rows = cinfo.total_iMCU_rows;
    const JDIMENSION width = cinfo.comp_info[0].width_in_blocks;
    jpeg_destroy_decompress(&cinfo);
    ASSERT_TRUE(read);
    EXPECT_EQ(fields.globalState, DSTATE_SCANNING);
    EXPECT_TRUE(fields.multipleScans);
    EXPECT_TRUE(fields.endReached);
    EXPECT_TRUE(fields.consumesMarkers);
    EXPECT_EQ(fields.lastGoodRow, rows - 1);
    EXPECT_EQ(fields.firstColumn, 0u);
    EXPECT_EQ(fields.lastColumn, width - 1);
    // Every coefficient is known to full precision at the end.
    EXPECT_EQ(fields.dcBits, 0);
    EXPECT_EQ(fields.acBits, 0);
    EXPECT_FALSE(fields.insufficientData);
    EXPECT_EQ(fields.nextRestart, 0);
    EXPECT_TRUE(fields.inverseDct);
}

} // namespace
