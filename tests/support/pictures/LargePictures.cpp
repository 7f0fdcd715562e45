/*
 * Makes banded pictures by describing or repeating whole rows, so that no full image is ever held
 * in memory. The GIF functions hand encodeGifRuns a callback that gives each row as a single run,
 * while the BMP writer streams one reused row buffer to disk. bandColours is both the palette and
 * the table that the expected-colour functions read, so a band's number is also its pixel index.
 * Each of those functions repeats the arithmetic of its picture's writer, and the two must change
 * together.
 */
#include "tests/support/pictures/LargePictures.h"

#include "tests/support/pictures/GifRuns.h"
#include "tests/support/pictures/LittleEndian.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace {

// Must not exceed the number of entries in bandColours, which band numbers index directly.
constexpr int Bands = 8;
constexpr int TopBandRows = 25;
constexpr int TopBands = 4;

// At 1 bit the bands alternate between the first two colours; the other depths have room for all
// eight.
int coloursAt(int bitsPerPixel) {
    return bitsPerPixel == 1 ? 2 : Bands;
}

} // namespace

const std::vector<QRgb>& bandColours() {
    // The order matters: the GIFs store positions in this list, and 1-bit BMPs use its first two
    // entries.
    static const std::vector<QRgb> colours = {
        qRgb(200, 40, 40),  qRgb(40, 170, 60),  qRgb(40, 70, 220),   qRgb(230, 200, 30),
        qRgb(30, 190, 200), qRgb(150, 60, 170), qRgb(240, 240, 235), qRgb(20, 20, 25),
    };
    return colours;
}

int bandOfRow(int y, int height, int bands) {
    // Multiplies before dividing, in 64 bits, so bands differ by at most one row: with 8 bands in
    // 20000 rows, row 2499 is in band 0 and row 2500 in band 1. `height` must not be 0. Fewer rows
    // than bands skip some: 4 rows show bands 0, 2, 4 and 6.
    return static_cast<int>(static_cast<long long>(y) * bands / height);
}

std::string gifOfBands(QSize size, bool interlaced) {
    return encodeGifRuns(
        {.screen = size,
         .frame = QRect(QPoint(0, 0), size),
         .interlaced = interlaced,
         .palette = bandColours(),
         .runsOf = [size](int y) {
             return std::vector<Run>{
                 {static_cast<std::uint8_t>(bandOfRow(y, size.height(), Bands)), size.width()}};
         }});
}

std::string gifFrameOnScreen(QSize frame, QSize screen, bool interlaced) {
    return encodeGifRuns({.screen = screen,
                          .frame = QRect(QPoint(0, 0), frame),
                          .interlaced = interlaced,
                          .palette = bandColours(),
                          .runsOf = [frame](int y) {
                              // Row 99 gives 3 and row 100 gives 4, where the cap holds for all
                              // the rows below.
                              const int band = std::min(y / TopBandRows, TopBands);
                              return std::vector<Run>{
                                  {static_cast<std::uint8_t>(band), frame.width()}};
                          }});
}

QRgb gifFrameOnScreenColour(int y) {
    return bandColours()[static_cast<std::size_t>(std::min(y / TopBandRows, TopBands))];
}

QRgb bmpOfBandsColour(QSize size, int bitsPerPixel, int x, int y) {
    const int colours = coloursAt(bitsPerPixel);
    // The right half begins at width / 2 rounded down, so at x = 4 for a width of 9. In the last
    // band it wraps round to the first colour: (7 + 1) % 8 = 0.
    const int band = bandOfRow(y, size.height(), Bands) + (x >= size.width() / 2 ? 1 : 0);
    return bandColours()[static_cast<std::size_t>(band % colours)];
}

void writeBmpOfBands(const std::string& path, QSize size, int bitsPerPixel) {
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24) {
        throw std::invalid_argument("writeBmpOfBands: 1, 4, 8 or 24 bits");
    }
    const int colours = coloursAt(bitsPerPixel);
    const unsigned paletteEntries = bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0;
    // BMP rows are padded to a multiple of four bytes: 10 pixels at 1 bit give (10 + 31) / 32 * 4
    // = 4 bytes.
    const std::uint64_t rowBytes =
        (static_cast<std::uint64_t>(size.width()) * static_cast<unsigned>(bitsPerPixel) + 31) / 32 *
        4;
    std::string head = "BM";
    appendLittle32(head, 0); // the file's size: readers take it from the rows
    appendLittle32(head, 0);
    // Where the pixels begin, after both headers and the palette: 54 at 24 bits, 14 + 40 + 1024 =
    // 1078 at 8 bits.
    appendLittle32(head, 14 + 40 + 4 * paletteEntries);
    appendLittle32(head, 40);
    appendLittle32(head, static_cast<std::uint32_t>(size.width()));
    // A positive height declares the rows as stored bottom first, which the loop below relies on.
    appendLittle32(head, static_cast<std::uint32_t>(size.height()));
    appendLittle16(head, 1);
    appendLittle16(head, static_cast<unsigned>(bitsPerPixel));
    appendLittle32(head, 0);
    appendLittle32(head, 0);
    appendLittle32(head, 2835);
    appendLittle32(head, 2835);
    appendLittle32(head, paletteEntries);
    appendLittle32(head, 0);
    // The palette is written at its full size, as the pixel offset above counts it; entries
    // without a band colour are black.
    for (unsigned i = 0; i < paletteEntries; ++i) {
        const QRgb colour = i < static_cast<unsigned>(colours) ? bandColours()[i] : qRgb(0, 0, 0);
        head += static_cast<char>(qBlue(colour));
        head += static_cast<char>(qGreen(colour));
        head += static_cast<char>(qRed(colour));
        head += '\0';
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    // Each band's row, made once: the left half in the band's colour, the right in the next.
    std::string row(rowBytes, '\0');
    // Matches no band, so the first row is always built.
    int rowBand = -1;
    for (int stored = 0; stored < size.height() && out; ++stored) {
        const int y = size.height() - 1 - stored;
        // The row is rebuilt only when the band changes, so 8000 rows need just eight builds.
        if (const int band = bandOfRow(y, size.height(), Bands); band != rowBand) {
            rowBand = band;
            // Needed because packed pixels are OR-ed in, and the last band's bits would mix with
            // the new ones.
            std::fill(row.begin(), row.end(), '\0');
            for (int x = 0; x < size.width(); ++x) {
                const int index = (band + (x >= size.width() / 2 ? 1 : 0)) % colours;
                if (bitsPerPixel == 24) {
                    const QRgb colour = bandColours()[static_cast<std::size_t>(index)];
                    row[3 * static_cast<std::size_t>(x)] = static_cast<char>(qBlue(colour));
                    row[3 * static_cast<std::size_t>(x) + 1] = static_cast<char>(qGreen(colour));
                    row[3 * static_cast<std::size_t>(x) + 2] = static_cast<char>(qRed(colour));
                } else {
                    const auto bit = static_cast<std::uint64_t>(x) * bitsPerPixel;
                    // The leftmost pixel takes the highest bits: at 4 bits, x = 2 goes to byte 1
                    // with shift 4 and x = 3 to the same byte with shift 0.
                    const int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
                    row[bit / 8] = static_cast<char>(row[bit / 8] | index << shift);
                }
            }
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    // A failed stream stays failed, so this one check also covers opening the file and writing the
    // header.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace testsupport
