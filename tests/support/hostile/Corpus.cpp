/*
 * Builds a list of test pictures that are hard on a reader, paired with what should be shown for
 * them: sound, cut and damaged JPEG, BMP and GIF data, false sizes, awkward names, and folders,
 * pipes, sockets and links in place of files. hostileCorpus() runs the add functions, which append
 * entries whose bytes are made in memory at that moment. create() later puts one entry on disk,
 * either by writing its bytes or by calling its make function. Some links point by name at files
 * of other entries, so those entries must be created in the same folder for the links to mean what
 * they should.
 */
#include "tests/support/hostile/Corpus.h"

#include "tests/support/hostile/BmpGifClaims.h"
#include "tests/support/hostile/HostileBytes.h"
#include "tests/support/hostile/JpegClaims.h"
#include "tests/support/pictures/JpegBytes.h"
#include "tests/support/pictures/PictureFiles.h"

#include <QTransform>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hostile {

// The quarters of the standard picture in reading order: top left, top right, bottom left, bottom
// right. The red and blue values differ in all four, so swapped channels show up as wrong colours.
const QColor Red(230, 30, 40), Green(40, 200, 60), Blue(30, 60, 220), Ivory(250, 245, 225);

namespace {

// What a picture shows where its file ends before its rows.
const QColor MidGrey(128, 128, 128);

using testsupport::JpegOptions;
using Colour = JpegOptions::Colour;
using Layout = BmpLayout;

// Lossless formats come out exact; BMP's 16-bit layouts keep 5 or 6 bits per channel; JPEG is
// near in the middle of each quarter.
constexpr int Exact = 0, FiveBits = 8, Lossy = 16;

// The quarters are 32 by 24 pixels, so their edges lie on the borders of 8-pixel JPEG blocks, and
// samples at 0.25 and 0.75 fall near (16, 12) and (48, 36), far from an edge.
const QSize Standard(64, 48);

QImage standard() {
    return testsupport::quadrantImage(Standard.width(), Standard.height(), Red, Green, Blue, Ivory);
}

std::string jpeg(const JpegOptions& options = {}, const QImage& image = standard()) {
    return testsupport::encodeJpeg(image, options);
}

// How a camera with EXIF `orientation` stores the upright picture `upright`.
QImage storedFor(const QImage& upright, int orientation) {
    // Qt turns clockwise for positive angles, and mirrored() takes horizontal first, then
    // vertical. Orientations 5 to 8 swap the sides: an upright picture of 48 x 96 is stored as 96
    // x 48.
    const QTransform quarterTurn = QTransform().rotate(90);
    switch (orientation) {
    case 2:
        return upright.mirrored(true, false);
    case 3:
        return upright.mirrored(true, true);
    case 4:
        return upright.mirrored(false, true);
    case 5: // transposed, its own inverse
        return upright.transformed(quarterTurn).mirrored(true, false);
    case 6: // stored a quarter turn counter-clockwise, shown turned clockwise
        return upright.transformed(QTransform().rotate(270));
    case 7: // transversed, its own inverse
        return upright.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8:
        // Stored a quarter turn clockwise, shown turned counter-clockwise: the reverse of 6.
        return upright.transformed(quarterTurn);
    default:
        return upright;
    }
}

// The first `share` of the entropy-coded data of `whole`, with its headers.
std::string cutData(const std::string& whole, double share) {
    // The share counts from the first byte after the first scan header, not from the start of the
    // file. With data from 600 in a file of 1000 bytes, a share of 0.5 keeps 600 + 200 = 800
    // bytes, and a share of 0 keeps just the headers.
    const std::size_t data = testsupport::firstScanDataOffset(whole);
    return whole.substr(
        0, data + static_cast<std::size_t>(static_cast<double>(whole.size() - data) * share));
}

// The offset of the header of scan `scan` (from 1) of `jpeg`.
std::size_t scanHeader(const std::string& jpeg, int scan) {
    // Each search starts one byte past the last hit, so the k-th round finds the k-th marker.
    // Encoders put a zero after an 0xFF in entropy-coded data, so FF DA does not turn up inside a
    // scan.
    std::size_t at = 0;
    for (int k = 0; k < scan; ++k) {
        at = jpeg.find("\xFF\xDA", at + 1);
        if (at == std::string::npos) {
            throw std::invalid_argument("the JPEG has fewer scans");
        }
    }
    return at;
}

// Where the entropy-coded data of the scan whose header is at `header` begins and ends.
std::pair<std::size_t, std::size_t> scanData(const std::string& jpeg, std::size_t header) {
    // The segment length is big-endian and counts its own two bytes but not the marker's two. A
    // header at 100 with length 12 has its data from 100 + 2 + 12 = 114.
    const std::size_t length = static_cast<unsigned char>(jpeg.at(header + 2)) << 8 |
                               static_cast<unsigned char>(jpeg.at(header + 3));
    const std::size_t begin = header + 2 + length;
    std::size_t end = begin;
    // The data ends at the first marker that is neither a stuffed 0xFF nor a restart marker.
    while (end + 1 < jpeg.size()) {
        // An 0xFF followed by 0 is a data byte, and D0 to D7 are restart markers within the scan;
        // both are passed over. If no other marker follows, the loop stops with `end` on the last
        // byte of the file.
        const auto next = static_cast<unsigned char>(jpeg[end + 1]);
        if (static_cast<unsigned char>(jpeg[end]) == 0xFF && next != 0 &&
            !(next >= 0xD0 && next <= 0xD7)) {
            break;
        }
        ++end;
    }
    return {begin, end};
}

// `jpeg` cut in the middle of the data of its longest scan after the first one.
std::string cutInsideALaterScan(const std::string& jpeg) {
    // Stays {0, 0} for a JPEG of one scan, and the result is then an empty string, so this is
    // meant for progressive files.
    std::pair<std::size_t, std::size_t> longest{0, 0};
    for (int scan = 2;; ++scan) {
        // Looks just past the header of the scan before. Finding nothing is the normal way out of
        // the loop here, while scanHeader() would throw for a scan that is not there.
        const std::size_t header = jpeg.find("\xFF\xDA", scanHeader(jpeg, scan - 1) + 1);
        if (header == std::string::npos) {
            break;
        }
        const auto data = scanData(jpeg, header);
        if (data.second - data.first > longest.second - longest.first) {
            longest = data;
        }
    }
    // The middle of the chosen scan: data from 3000 to 5000 is cut at 4000. Taking the longest
    // scan keeps the cut well away from the headers on either side, and the first scan stays whole
    // in front of it.
    return jpeg.substr(0, (longest.first + longest.second) / 2);
}

// `whole` with `bytes` written over its entropy-coded data from `share` of it on.
std::string damagedData(std::string whole, double share, const std::string& bytes) {
    const std::size_t data = testsupport::firstScanDataOffset(whole);
    const auto at =
        data + static_cast<std::size_t>(static_cast<double>(whole.size() - data) * share);
    // The 2 is the size of the end marker, which has to survive so that the damage is to the data
    // alone. The test throws at once if a picture is too small for the damage, instead of building
    // a different case under the same label.
    if (at + bytes.size() + 2 > whole.size()) {
        throw std::invalid_argument("the damage reaches the end marker");
    }
    // Replaces as many bytes as it writes, so the file keeps its length and what follows keeps its
    // place.
    whole.replace(at, bytes.size(), bytes);
    return whole;
}

// `whole` with the content of its first Huffman table segment overwritten, so that its code
// counts are impossible.
std::string bogusHuffmanTable(std::string jpeg) {
    const std::size_t table = jpeg.find("\xFF\xC4");
    if (table == std::string::npos) {
        throw std::invalid_argument("no Huffman table");
    }
    // After the marker (2 bytes), the length (2) and the table's class and number (1) come 16
    // counts, one per code length. With 255 in each they claim 4080 codes, where a table can hold
    // 256 at most.
    for (std::size_t i = table + 5; i < table + 21; ++i) {
        jpeg[i] = '\xFF';
    }
    return jpeg;
}

std::vector<Sample> topQuarters() {
    return {{{0.25, 0.2}, Red}, {{0.75, 0.2}, Green}};
}

// An entry made of bytes: its make function is null, which tells create() to write the bytes.
CorpusEntry file(std::string label, std::string name, std::string bytes, Outcome expected) {
    return {std::move(label), std::move(name), std::move(bytes), nullptr, std::move(expected)};
}

// An entry that is more than a file with bytes: `make` gets the full path and has to create the
// object there.
CorpusEntry special(std::string label, std::string name,
                    std::function<void(const std::string&)> make, Outcome expected) {
    return {std::move(label), std::move(name), {}, std::move(make), std::move(expected)};
}

// For system calls that return 0 on success. It reads errno, so nothing that could change errno
// may run between the call and this check.
void check(int result, const std::string& what) {
    if (result != 0) {
        throw std::system_error(errno, std::generic_category(), what);
    }
}

void makeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit with its null byte, hence >= and not >. Linux has 108 bytes here, so a
    // path may have 107; a long temporary folder can be too much.
    if (path.size() >= sizeof address.sun_path) {
        throw std::invalid_argument("socket path too long: " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "socket");
    }
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // close() may change errno, so the error of bind is kept and put back for check(). Checking
    // after the close means that a failed bind does not leave the descriptor open. The socket's
    // name stays in the folder after the close, and that name is what the entry needs.
    const int error = errno;
    ::close(fd);
    errno = error;
    check(bound, "bind " + path);
}

std::string folderOf(const std::string& path) {
    // Keeps the slash, so a name can be appended directly: "/tmp/t/loop-a.jpg" gives "/tmp/t/".
    // Without a slash, npos + 1 wraps to 0 and the result is empty.
    return path.substr(0, path.rfind('/') + 1);
}

void addJpegs(std::vector<CorpusEntry>& c) {
    const auto full = picture(Standard, quarters(), Lossy);
    c.push_back(file("JpegBaseline", "baseline.jpg", jpeg(), full));
    c.push_back(file("JpegProgressive", "progressive.jpg", jpeg({.progressive = true}), full));
    c.push_back(file("JpegArithmetic", "arithmetic.jpg", jpeg({.arithmetic = true}), full));
    c.push_back(file("JpegProgressiveArithmetic", "prog-arith.jpg",
                     jpeg({.progressive = true, .arithmetic = true}), full));
    c.push_back(file("JpegCmyk", "cmyk.jpg", jpeg({.colour = Colour::Cmyk}), full));
    c.push_back(file("JpegYcck", "ycck.jpg", jpeg({.colour = Colour::Ycck}), full));
    // A gray JPEG stores one channel, so the picture is made of colours with equal channels;
    // others would not come back as the expected quarters.
    const QColor black(0, 0, 0), white(255, 255, 255), dark(60, 60, 60), light(190, 190, 190);
    c.push_back(file("JpegGray", "gray.jpg",
                     jpeg({.colour = Colour::Gray},
                          testsupport::quadrantImage(64, 48, black, white, dark, light)),
                     picture(Standard, quarters(black, white, dark, light), Lossy)));
    c.push_back(file("JpegOneByOne", "one.jpg", jpeg({}, testsupport::solidImage(1, 1, Green)),
                     picture({1, 1}, {{{0.5, 0.5}, Green}}, Lossy)));
    // One pixel high, so it has no quarters to sample: the empty list leaves the size as the thing
    // to compare.
    c.push_back(file("JpegTwoThousandToOne", "strip.jpg",
                     jpeg({}, testsupport::solidImage(2000, 1, Blue)),
                     picture({2000, 1}, {}, Lossy)));

    // Upright, every one shows the standard quarters; stored, each is turned its own way.
    const QImage upright = testsupport::quadrantImage(48, 96, Red, Green, Blue, Ivory);
    // The sides differ, 48 by 96, so a reader that ignores orientations 5 to 8 gets the size wrong
    // as well as the quarters. The expected size is that of the upright picture, not the stored
    // one.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        c.push_back(file("JpegExifOrientation" + std::to_string(orientation),
                         "exif-" + std::to_string(orientation) + ".jpg",
                         jpeg({.exifOrientation = orientation}, storedFor(upright, orientation)),
                         picture(upright.size(), quarters(), Lossy)));
    }

    // Larger than the standard picture, so that cuts and damage by share fall between rows of
    // blocks with whole rows before them. Its quarters are 64 by 48.
    const QImage tall = testsupport::quadrantImage(128, 96, Red, Green, Blue, Ivory);
    const std::string whole = jpeg({}, tall);
    // Three bytes are the start marker FF D8 and the 0xFF of the next marker: enough to be
    // recognised as a JPEG, with no size to read.
    c.push_back(file("JpegCutAfterItsMagic", "cut-magic.jpg", whole.substr(0, 3), placard()));
    c.push_back(file("JpegCutInItsHeader", "cut-header.jpg", whole.substr(0, 100), placard()));
    c.push_back(file("JpegCutBeforeItsData", "cut-before-data.jpg", cutData(whole, 0), placard()));
    // Nothing whole of the picture: no row of blocks.
    c.push_back(file("JpegCutAfterOneByteOfData", "cut-one-byte.jpg",
                     whole.substr(0, testsupport::firstScanDataOffset(whole) + 1), placard()));
    c.push_back(file("JpegCutInHalf", "cut-half.jpg", cutData(whole, 0.5),
                     picture(tall.size(), topQuarters(), Lossy)));
    // The last two bytes are the end marker FF D9; the pixel data is complete, so all four
    // quarters are expected.
    c.push_back(file("JpegWithoutItsEndMarker", "cut-no-end.jpg", whole.substr(0, whole.size() - 2),
                     picture(tall.size(), quarters(), Lossy)));
    // Both progressive cuts leave whole scans at the front, and the tolerance is doubled to 32
    // because later scans that refine the colours are lost. The second cut keeps five bytes of the
    // fifth header: marker, length and one byte more, so four scans are whole.
    const std::string progressive = jpeg({.progressive = true}, tall);
    // After the first scans every part of the picture has its coarse colour.
    c.push_back(file("ProgressiveJpegCutInALaterScan", "cut-progressive.jpg",
                     cutInsideALaterScan(progressive),
                     picture(tall.size(), quarters(), 2 * Lossy)));
    // Cut inside a scan header: the scans before it are whole.
    c.push_back(file("ProgressiveJpegCutInAScanHeader", "cut-progressive-header.jpg",
                     progressive.substr(0, scanHeader(progressive, 5) + 5),
                     picture(tall.size(), quarters(), 2 * Lossy)));
    // Arithmetic coding without progressive scans stores the picture from the top down, so half of
    // the data still gives the upper quarters.
    c.push_back(file("ArithmeticJpegCutInHalf", "cut-arithmetic.jpg",
                     cutData(jpeg({.arithmetic = true}, tall), 0.5),
                     picture(tall.size(), topQuarters(), Lossy)));
    // The damage starts at 0.6 of the data, after the part that holds the sampled rows. What the
    // lower quarters show depends on how the decoder recovers, so they are not sampled.
    c.push_back(file("JpegWithCorruptData", "corrupt-data.jpg",
                     damagedData(whole, 0.6, std::string(40, '\xA5')),
                     picture(tall.size(), topQuarters(), Lossy)));
    // FF D9 is the end marker itself: decoding stops there, although more data follows.
    c.push_back(file("JpegWithAnEndMarkerInItsData", "corrupt-marker.jpg",
                     damagedData(whole, 0.6, "\xFF\xD9"),
                     picture(tall.size(), topQuarters(), Lossy)));
    c.push_back(
        file("JpegWithABogusHuffmanTable", "bogus-table.jpg", bogusHuffmanTable(whole), placard()));
    c.push_back(
        file("JpegWithoutPixels", "zero.jpg", testsupport::withFrameSize(whole, 0, 0), placard()));
    // A huge claim over the data of a small picture holds nothing whole of the picture it claims.
    c.push_back(file("JpegClaimingAHugeSize", "huge-claim.jpg",
                     testsupport::withFrameSize(whole, 65000, 65000), placard()));
    // libjpeg refuses sides above 65500 pixels.
    c.push_back(file("JpegClaimingTheLargestSize", "largest-claim.jpg",
                     testsupport::withFrameSize(whole, 65535, 65535), placard()));
}

void addBmps(std::vector<CorpusEntry>& c) {
    const auto full = [](int tolerance) { return picture(Standard, quarters(), tolerance); };
    // One bit per pixel allows a palette of two colours. Set crosswise, they still tell a flipped
    // picture from an upright one.
    const QImage twoColours = testsupport::quadrantImage(64, 48, Red, Blue, Blue, Red);
    c.push_back(file("Bmp1Bit", "bmp-1.bmp", testsupport::encodeBmp(twoColours, 1),
                     picture(Standard, quarters(Red, Blue, Blue, Red))));
    // The four colours fit into palettes of 16 and 256 entries, and 24 and 32 bits store them
    // directly, so no tolerance is needed.
    for (const int bits : {4, 8, 24, 32}) {
        c.push_back(file("Bmp" + std::to_string(bits) + "Bits",
                         "bmp-" + std::to_string(bits) + ".bmp",
                         testsupport::encodeBmp(standard(), bits), full(Exact)));
    }
    c.push_back(
        file("Bmp16BitsRgb555", "bmp-555.bmp", bmpIn(standard(), Layout::Rgb555), full(FiveBits)));
    c.push_back(file("Bmp16BitsMasked565", "bmp-565.bmp", bmpIn(standard(), Layout::Bitfields565),
                     full(FiveBits)));
    c.push_back(file("Bmp32BitsMaskedRedLow", "bmp-masks.bmp",
                     bmpIn(standard(), Layout::Bitfields32), full(Exact)));
    c.push_back(file("Bmp32BitsWithAlpha", "bmp-alpha.bmp", bmpIn(standard(), Layout::V4Alpha32),
                     full(Exact)));
    c.push_back(
        file("BmpTopDown", "bmp-top-down.bmp", bmpIn(standard(), Layout::TopDown24), full(Exact)));
    c.push_back(file("BmpRle8", "bmp-rle8.bmp", bmpIn(standard(), Layout::Rle8), full(Exact)));
    c.push_back(file("BmpRle4", "bmp-rle4.bmp", bmpIn(standard(), Layout::Rle4), full(Exact)));

    // What run-length data skips shows palette entry 0, here the red of the top left; the rows
    // past the end of data that ends without its end mark are missing, and show mid grey.
    const auto allRed = picture(Standard, quarters(Red, Red, Red, Red));
    const auto allGrey = picture(Standard, quarters(MidGrey, MidGrey, MidGrey, MidGrey));
    // The rows are stored bottom first, so early data is the lower half. Cut in half, the file
    // keeps Blue and Ivory at the bottom and lacks the top. In SkippingRows it is the bottom that
    // is skipped and shows entry 0, Red, while the top is drawn as usual.
    const struct {
        const char* label;
        RleDamage damage;
        Outcome shown;
    } damaged[] = {
        {"CutInHalf", RleDamage::CutInHalf,
         picture(Standard, quarters(MidGrey, MidGrey, Blue, Ivory))},
        {"EndingEarly", RleDamage::EndsEarly, allRed},
        {"SkippingRows", RleDamage::SkipsPixels, picture(Standard, quarters(Red, Green, Red, Red))},
        {"DeltaPastTheEnd", RleDamage::DeltaPastTheEnd, allRed},
        {"RunsPastTheRow", RleDamage::RunsPastTheRow, allRed},
        // The file ends inside the run, within the first row: nothing of it is whole.
        {"AbsoluteRunTooLong", RleDamage::AbsoluteTooLong, placard()},
        // Every run lands in the bottom row; the data ends without leaving it for another.
        {"WithoutEndMarks", RleDamage::NoEndMarks, allGrey},
    };
    // Each damage is made in both run-length depths with the same expected outcome; the label also
    // gives the file name, as in "BmpRle8CutInHalf" and "rle8-CutInHalf.bmp".
    for (const auto& d : damaged) {
        c.push_back(file(std::string("BmpRle8") + d.label, std::string("rle8-") + d.label + ".bmp",
                         damagedRle(standard(), Layout::Rle8, d.damage), d.shown));
        c.push_back(file(std::string("BmpRle4") + d.label, std::string("rle4-") + d.label + ".bmp",
                         damagedRle(standard(), Layout::Rle4, d.damage), d.shown));
    }

    c.push_back(file("BmpWithoutWidth", "bmp-zero-width.bmp", bmpClaimingSize(standard(), 0, 48),
                     placard()));
    c.push_back(file("BmpWithoutHeight", "bmp-zero-height.bmp", bmpClaimingSize(standard(), 64, 0),
                     placard()));
    c.push_back(file("BmpClaiming65535Square", "bmp-65535.bmp",
                     bmpClaimingSize(standard(), 65535, 65535), placard()));
    // The largest values that signed 32-bit header fields hold. Their product is close to 2^62, so
    // sizes worked out in 32 bits would wrap round to something that looks harmless.
    c.push_back(file("BmpClaimingTheLargestSize", "bmp-largest.bmp",
                     bmpClaimingSize(standard(), INT32_MAX, INT32_MAX), placard()));
    // The file holds only the start of the one row: nothing of the picture is whole.
    c.push_back(file("BmpClaimingAWideRow", "bmp-wide-row.bmp",
                     bmpClaimingSize(standard(), 65535, 1), placard()));
    // The undamaged file, needed for its length: the pixel offset below points 1000 bytes past its
    // end, and the last BMP of this function is its first half.
    const std::string sound = testsupport::encodeBmp(standard());
    c.push_back(
        file("BmpWithPixelsPastTheEnd", "bmp-offset-past-end.bmp",
             bmpWithPixelOffset(standard(), static_cast<std::uint32_t>(sound.size() + 1000)),
             placard()));
    // Adding anything to this offset in 32 bits wraps round to a small number, which would pass a
    // check against the file's size.
    c.push_back(file("BmpWithTheLargestPixelOffset", "bmp-offset-largest.bmp",
                     bmpWithPixelOffset(standard(), UINT32_MAX), placard()));
    // The file header has 14 bytes, so this offset points at the header that follows it. The whole
    // picture is still expected: the pixels have to be taken from after the headers, not from the
    // offset.
    c.push_back(file("BmpWithPixelsInsideItsHeader", "bmp-offset-header.bmp",
                     bmpWithPixelOffset(standard(), 14), full(Exact)));
    // Stored bottom row first: the rows that are missing are the top ones, shown mid grey.
    c.push_back(file("BmpCutInHalf", "bmp-cut.bmp", sound.substr(0, sound.size() / 2),
                     picture(Standard, quarters(MidGrey, MidGrey, Blue, Ivory))));
}

void addGifs(std::vector<CorpusEntry>& c) {
    const auto full = picture(Standard, quarters());
    c.push_back(file("Gif", "gif.gif", testsupport::encodeGif({standard()}), full));
    // The later frames are plain blue and green, so showing the wrong one is plain to see: the
    // first is expected.
    c.push_back(file("GifAnimated", "gif-animated.gif",
                     testsupport::encodeGif({standard(), testsupport::solidImage(64, 48, Blue),
                                             testsupport::solidImage(64, 48, Green)}),
                     full));
    // Interlaced rows come in four passes; a reader that took them in file order would mix the
    // quarters.
    c.push_back(file("GifInterlaced", "gif-interlaced.gif", interlacedGif(standard()), full));
    // The screen states no size, so the expected 64 x 48 has to come from the image itself.
    c.push_back(
        file("GifWithAnEmptyScreen", "gif-empty-screen.gif", gifWithEmptyScreen(standard()), full));
    // The screen claims 64 x 48, but without an image in the file that size is not enough for a
    // picture.
    c.push_back(file("GifWithoutAnImage", "gif-no-image.gif", gifWithoutImage(64, 48), placard()));
    c.push_back(
        file("GifWithoutAnImageOrScreen", "gif-nothing.gif", gifWithoutImage(0, 0), placard()));
    // The rows that are in the file show; the others are mid grey.
    c.push_back(file("GifCutInHalf", "gif-cut-half.gif", cutGif(standard(), 0.5),
                     picture(Standard, quarters(Red, Green, MidGrey, MidGrey))));
    // The signature takes 6 bytes and the screen's width and height 4, so the file ends right
    // after its size, inside the 7-byte screen descriptor.
    c.push_back(file("GifCutInItsHeader", "gif-cut-header.gif",
                     testsupport::encodeGif({standard()}).substr(0, 10), placard()));
    c.push_back(file("GifCutBeforeItsData", "gif-cut-data.gif", cutGif(standard(), 0), placard()));
}

void addOthers(std::vector<CorpusEntry>& c) {
    for (const char* extension : {"jpg", "bmp", "gif"}) {
        c.push_back(file(std::string("Empty") + extension, std::string("empty.") + extension, {},
                         placard()));
        c.push_back(file(std::string("Text") + extension, std::string("text.") + extension,
                         "Das ist kein Bild, nur ein Text.\n", placard()));
    }
    const auto full = picture(Standard, quarters());
    // The content decides, not the name.
    c.push_back(
        file("JpegNamedBmp", "jpeg-named.bmp", jpeg(), picture(Standard, quarters(), Lossy)));
    c.push_back(file("GifNamedJpg", "gif-named.jpg", testsupport::encodeGif({standard()}), full));
    c.push_back(file("BmpNamedDib", "bitmap.dib", testsupport::encodeBmp(standard()), full));
    c.push_back(
        file("UpperCaseExtension", "GROSS.JPG", jpeg(), picture(Standard, quarters(), Lossy)));

    // Names that are hard on paths and on text.
    const std::string bmp = testsupport::encodeBmp(standard());
    // These entries share the bytes of a sound BMP, so a failure points to the handling of the
    // name. The name is used as it stands, with no quoting or escaping.
    c.push_back(file("NameWithSpaces", " mit  Leerzeichen .bmp", bmp, full));
    c.push_back(file("NameWithQuotes", "\"Zitat\" und 'Apostroph' `x`.bmp", bmp, full));
    // The leading dash could pass for an option, and the rest would be expanded or split if the
    // name ever reached a shell.
    c.push_back(file("NameWithShellCharacters", "-rf $(echo) ; & | * ?.bmp", bmp, full));
    c.push_back(file("NameWithBackslashAndNewline", "back\\slash\nneue Zeile.bmp", bmp, full));
    // 0xFF and 0xFE do not occur in UTF-8, so a name that is turned into text and back no longer
    // finds its file.
    c.push_back(file("NameNotUtf8", "Bild \xE4\xF6\xFC\xFF\xFE\x80.bmp", bmp, full));
    // 251 + 4 = 255 bytes, the longest name the usual Linux file systems allow. Anything added to
    // it, such as a suffix for a temporary file, makes it too long.
    c.push_back(file("NameOf255Bytes", std::string(251, 'n') + ".bmp", bmp, full));
}

void addSpecials(std::vector<CorpusEntry>& c) {
    c.push_back(special(
        "FolderNamedLikeAPicture", "ordner.jpg",
        [](const std::string& path) { std::filesystem::create_directory(path); }, unlisted()));
    // Opening a pipe for reading blocks until somebody writes to it, so a reader that opens first
    // and asks for the type later would hang.
    c.push_back(special(
        "PipeNamedLikeAPicture", "pipe.bmp",
        [](const std::string& path) { check(::mkfifo(path.c_str(), 0600), "mkfifo " + path); },
        unlisted()));
    c.push_back(special("SocketNamedLikeAPicture", "socket.gif", makeSocket, unlisted()));
    // One entry makes two links that point at each other; loop-b.jpg has no entry of its own. The
    // targets are bare names, which the system resolves from the folder of the link, so the loop
    // works wherever the folder lies.
    c.push_back(special(
        "LinkLoop", "loop-a.jpg",
        [](const std::string& path) {
            const std::string other = folderOf(path) + "loop-b.jpg";
            std::filesystem::create_symlink("loop-b.jpg", path);
            std::filesystem::create_symlink("loop-a.jpg", other);
        },
        unlisted()));
    c.push_back(special(
        "LinkToItself", "self.bmp",
        [](const std::string& path) { std::filesystem::create_symlink("self.bmp", path); },
        unlisted()));
    c.push_back(special(
        "DanglingLink", "dangling.gif",
        [](const std::string& path) { std::filesystem::create_symlink("gone.gif", path); },
        unlisted()));
    // Relies on bmp-24.bmp, which addBmps() lists, being in the same folder. Without it the link
    // would just dangle; with it the lookup fails because a part of the path is not a folder,
    // which is a different error.
    c.push_back(special(
        "LinkThroughAFile", "through.bmp",
        [](const std::string& path) {
            // A path that leads through a file as if it were a folder.
            std::filesystem::create_symlink("bmp-24.bmp/x.bmp", path);
        },
        unlisted()));
    // The device yields zero bytes without end, so reading it up to its end would not finish.
    c.push_back(special(
        "LinkToADevice", "device.jpg",
        [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
        unlisted()));
    // Works only next to baseline.jpg from addJpegs(). A link to a regular picture is to be shown
    // like the picture itself, hence the same outcome.
    c.push_back(special(
        "LinkToAPicture", "link.jpg",
        [](const std::string& path) { std::filesystem::create_symlink("baseline.jpg", path); },
        picture(Standard, quarters(), Lossy)));
    // Because the target counts as a regular file, the entry is expected in the list, with the
    // placard in place of a picture.
    c.push_back(special(
        "FileThatOpensButCannotBeRead", "unreadable.bmp",
        [](const std::string& path) {
            // A regular file that every user, root too, may open, while every read of it fails:
            // the memory of the reading process at address 0.
            std::filesystem::create_symlink("/proc/self/mem", path);
        },
        placard()));
}

} // namespace

// `natural` is the upright size in pixels, and `tolerance` is how far a sampled colour may be off.
// An empty sample list leaves the size alone to be compared.
Outcome picture(QSize natural, std::vector<Sample> samples, int tolerance) {
    return {Outcome::Kind::Picture, natural, std::move(samples), tolerance};
}

// Size, samples and tolerance stay empty here and in unlisted(), since there is no picture to
// compare.
Outcome placard() {
    return {Outcome::Kind::Placard, {}, {}, 0};
}

Outcome unlisted() {
    return {Outcome::Kind::Unlisted, {}, {}, 0};
}

std::vector<Sample> quarters(QColor topLeft, QColor topRight, QColor bottomLeft,
                             QColor bottomRight) {
    // Positions are fractions of the width and height, so the same samples serve pictures of
    // different sizes: for 128 x 96 the first is near (32, 24), the middle of its quarter.
    return {{{0.25, 0.25}, topLeft},
            {{0.75, 0.25}, topRight},
            {{0.25, 0.75}, bottomLeft},
            {{0.75, 0.75}, bottomRight}};
}

std::vector<CorpusEntry> hostileCorpus() {
    // The entries are meant to share one folder, so a new one needs a name of its own: a repeated
    // name would replace the earlier file, or make the creation of a link fail.
    std::vector<CorpusEntry> corpus;
    addJpegs(corpus);
    addJpegClaims(corpus);
    addBmps(corpus);
    addGifs(corpus);
    addBmpGifClaims(corpus);
    addOthers(corpus);
    addSpecials(corpus);
    return corpus;
}

std::string create(const testsupport::TempFolder& folder, const CorpusEntry& entry) {
    const std::string path = folder / entry.name;
    // A null make function means an entry of bytes, and empty bytes then give an empty file.
    // Errors from either way are thrown on to the caller, so a returned path has its object in
    // place.
    if (entry.make) {
        entry.make(path);
    } else {
        testsupport::writeFile(path, entry.bytes);
    }
    return path;
}

} // namespace hostile
