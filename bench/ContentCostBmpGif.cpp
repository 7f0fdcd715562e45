// What a display costs for BMP and GIF files of a few bytes that claim 8192 by 8192 pixels:
// headers and the start of their pixels at each depth, run-length data of single pixels, a
// 35-byte GIF, a GIF with 4 bytes of data (all the placard), and two whole files that are
// mostly one colour; for GIF frames that reach far past their small screens, interlaced or not;
// for large valid pictures of bands of colour (a 216 MB BMP, GIFs of 12000x9000 and
// 30000x20000); for 250000 run-length rows of one pixel each (1 MB), and a 24-bit BMP one
// pixel wide and 250000 tall (1 MB). Time per load, and the peak resident memory of one load above
// what the process held before it (VmHWM, reset before each load), for a 1920 by 1080 screen.
#include "bench/LoadCost.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/BmpGifClaims.h"
#include "tests/support/pictures/LargePictures.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

namespace {

const QSize Claimed(8192, 8192);

// The claims, written once on first use.
const std::string& claimPath(const std::string& name) {
    static testsupport::TempFolder folder;
    static const std::map<std::string, std::string> paths = [] {
        std::map<std::string, std::string> written;
        const auto add = [&written](const std::string& key, const std::string& bytes) {
            written[key] = folder.write(key, bytes);
        };
        for (const int bits : {1, 4, 8, 24}) {
            add("bmp" + std::to_string(bits), testsupport::bmpClaim(bits, Claimed, 1024));
        }
        add("rle8", testsupport::rleClaim(false, Claimed, 2048));
        add("rle4", testsupport::rleClaim(true, Claimed, 1024));
        add("rleEnd", testsupport::rleEndMarkOnly(Claimed, 0x008080));
        add("gif35", testsupport::gifScreenClaim(Claimed));
        add("gif4", testsupport::gifWithDataBytes(4));
        add("gifPixel", testsupport::gifOnePixelOnAScreen(Claimed, 0xFFCC00, 0x663366));
        for (const bool interlaced : {false, true}) {
            add(interlaced ? "frameInterlaced" : "frame",
                testsupport::gifFrameOnScreen(QSize(60000, 4000), QSize(100, 100), interlaced));
        }
        add("tallFrame",
            testsupport::gifFrameOnScreen(QSize(64000, 19000), QSize(100, 19000), true));
        add("gifBands12000", testsupport::gifOfBands(QSize(12000, 9000)));
        add("gifBands30000", testsupport::gifOfBands(QSize(30000, 20000)));
        add("rleRows", testsupport::rleRowsOfOnePixel(QSize(65535, 250000), 0));
        written["bmpBands"] = folder.path() + "bands.bmp";
        testsupport::writeBmpOfBands(written["bmpBands"], QSize(9000, 8000), 24);
        written["bmpColumn"] = folder.path() + "column.bmp";
        testsupport::writeBmpOfBands(written["bmpColumn"], QSize(1, 250000), 24);
        return written;
    }();
    return paths.at(name);
}

void BM_LoadClaim(benchmark::State& state, const std::string& name) {
    benchsupport::measureLoad(state, claimPath(name));
}

BENCHMARK_CAPTURE(BM_LoadClaim, BmpClaim1Bit8192Square1KB, std::string("bmp1"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, BmpClaim4Bits8192Square1KB, std::string("bmp4"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, BmpClaim8Bits8192Square1KB, std::string("bmp8"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, BmpClaim24Bits8192Square1KB, std::string("bmp24"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, BmpClaimRle8_8192Square2KB, std::string("rle8"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, BmpClaimRle4_8192Square1KB, std::string("rle4"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, BmpRleEndMarkOnly8192Square, std::string("rleEnd"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, GifClaim35Bytes8192Square, std::string("gif35"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, GifWithFourBytesOfData, std::string("gif4"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, GifOnePixelOn8192Square, std::string("gifPixel"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, GifFrame60000x4000On100x100, std::string("frame"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, GifFrame60000x4000On100x100Interlaced,
                  std::string("frameInterlaced"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, GifFrame64000x19000On100x19000Interlaced, std::string("tallFrame"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, GifBands12000x9000, std::string("gifBands12000"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, GifBands30000x20000, std::string("gifBands30000"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, BmpRleRowsOfOnePixel65535x250000, std::string("rleRows"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, Bmp24BitColumn1x250000, std::string("bmpColumn"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadClaim, Bmp24BitBands9000x8000, std::string("bmpBands"))
    ->Unit(benchmark::kMillisecond);

} // namespace
