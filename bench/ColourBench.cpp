// Cost of showing a picture in its true colours on a 1920x1080 screen: converting the 2250x1500
// band that a 24-megapixel JPEG decodes to at 3/8 from Adobe RGB to sRGB, building the transform,
// reading the profiles, against loading that JPEG (the untagged display). Little CMS's own
// options are measured on the same band, on one thread.
#include "host/colour/BackgroundConversion.h"
#include "host/colour/ColourProfile.h"
#include "host/colour/ColourTransform.h"
#include "host/colour/TransformCache.h"
#include "host/picture/FilePictureLoader.h"
#include "host/x11/X11ProfileReader.h"

#include "tests/support/colour/RootWindowPublisher.h"
#include "tests/support/colour/TestProfiles.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/pictures/PictureFiles.h"
#include "tests/support/x11/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

// The fit area of a maximised window on a 1920x1080 screen.
const QSize FitArea(1903, 1063);
// What the loader decodes a 6000x4000 JPEG to for that area (DCT scale 3/8).
constexpr int BandWidth = 2250;
constexpr int BandHeight = 1500;

const QImage& photoBand() {
    static const QImage band = testsupport::photoLikeImage(BandWidth, BandHeight);
    return band;
}

const std::string& jpeg24Megapixels() {
    static testsupport::TempFolder folder;
    static const std::string path = testsupport::writeJpeg(
        folder, "photo-6000x4000.jpg", testsupport::photoLikeImage(6000, 4000), {.quality = 90});
    return path;
}

host::ColourProfile profileOf(const colourtest::Icc& icc) {
    return host::ColourProfile::fromIcc(icc).value();
}

// The picture's own bytes, restored outside the timing before every conversion.
class Band {
  public:
    Band() : image_(photoBand().copy()) {}
    void restore(benchmark::State& state) {
        state.PauseTiming();
        std::memcpy(image_.bits(), photoBand().constBits(), image_.sizeInBytes());
        state.ResumeTiming();
    }
    std::uint8_t* bits() { return image_.bits(); }
    qsizetype stride() const { return image_.bytesPerLine(); }

  private:
    QImage image_;
};

// The untagged display: what a 24-megapixel JPEG costs to show today.
void BM_LoadJpeg6000x4000(benchmark::State& state) {
    host::FilePictureLoader loader;
    for (auto _ : state) {
        host::Picture picture = loader.load(jpeg24Megapixels(), [](QSize natural) {
            return natural.scaled(FitArea, Qt::KeepAspectRatio);
        });
        benchmark::DoNotOptimize(picture.image.constBits());
    }
}
BENCHMARK(BM_LoadJpeg6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The transform as the loader will use it: shared out to the global thread pool.
void BM_ConvertBand(benchmark::State& state, const colourtest::Icc& icc) {
    const auto transform = host::transformBetween(profileOf(icc), host::ColourProfile::srgb());
    Band band;
    for (auto _ : state) {
        band.restore(state);
        transform->apply(band.bits(), band.stride(), BandWidth, BandHeight);
    }
}
BENCHMARK_CAPTURE(BM_ConvertBand, AdobeRgb, colourtest::adobeRgbProfile())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ConvertBand, LutProfile,
                  colourtest::rotatingLutProfile(colourtest::LutType::MAB))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// A grayscale JPEG decodes to R = G = B; a CMYK one to inverted inks (what the bytes hold does
// not change the cost).
BENCHMARK_CAPTURE(BM_ConvertBand, Gray, colourtest::grayProfile(2.2))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ConvertBand, CmykLut, colourtest::cmykLutProfile())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One thread, as Little CMS does it, with its flags.
void BM_LittleCmsOneThread(benchmark::State& state, const colourtest::Icc& icc,
                           cmsUInt32Number flags) {
    cmsHPROFILE source =
        cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    cmsHPROFILE target = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, TYPE_BGRA_8, target, TYPE_BGRA_8, INTENT_PERCEPTUAL, flags);
    Band band;
    for (auto _ : state) {
        band.restore(state);
        const auto stride = static_cast<cmsUInt32Number>(band.stride());
        cmsDoTransformLineStride(transform, band.bits(), band.bits(), BandWidth, BandHeight, stride,
                                 stride, 0, 0);
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(target);
    cmsCloseProfile(source);
}
BENCHMARK_CAPTURE(BM_LittleCmsOneThread, AdobeRgbDefault, colourtest::adobeRgbProfile(), 0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LittleCmsOneThread, AdobeRgbNoCache, colourtest::adobeRgbProfile(),
                  cmsFLAGS_NOCACHE)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LittleCmsOneThread, AdobeRgbForcedTable, colourtest::adobeRgbProfile(),
                  cmsFLAGS_FORCE_CLUT | cmsFLAGS_NOCACHE)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LittleCmsOneThread, AdobeRgbFineTable, colourtest::adobeRgbProfile(),
                  cmsFLAGS_FORCE_CLUT | cmsFLAGS_HIGHRESPRECALC | cmsFLAGS_NOCACHE)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LittleCmsOneThread, AdobeRgbUnoptimised, colourtest::adobeRgbProfile(),
                  cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LittleCmsOneThread, LutProfileNoCache,
                  colourtest::rotatingLutProfile(colourtest::LutType::MAB), cmsFLAGS_NOCACHE)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A precalculated device link (Adobe RGB to sRGB saved as one profile), then used as the source.
void BM_LittleCmsDeviceLink(benchmark::State& state) {
    const colourtest::Icc icc = colourtest::adobeRgbProfile();
    cmsHPROFILE source =
        cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    cmsHPROFILE target = cmsCreate_sRGBProfile();
    cmsHTRANSFORM joined =
        cmsCreateTransform(source, TYPE_BGRA_8, target, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    cmsHPROFILE link = cmsTransform2DeviceLink(joined, 4.3, 0);
    cmsHTRANSFORM transform = cmsCreateTransform(link, TYPE_BGRA_8, nullptr, TYPE_BGRA_8,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    Band band;
    for (auto _ : state) {
        band.restore(state);
        const auto stride = static_cast<cmsUInt32Number>(band.stride());
        cmsDoTransformLineStride(transform, band.bits(), band.bits(), BandWidth, BandHeight, stride,
                                 stride, 0, 0);
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(link);
    cmsDeleteTransform(joined);
    cmsCloseProfile(target);
    cmsCloseProfile(source);
}
BENCHMARK(BM_LittleCmsDeviceLink)->Unit(benchmark::kMillisecond)->UseRealTime();

// libjpeg decoding the 24-megapixel JPEG at 3/8 into RGB32, four rows a call as the loader does;
// with `conversion`, each run of rows is handed to it as soon as it is decoded.
void decodeAtThreeEighths(QImage& image, host::BackgroundConversion* conversion) {
    static const std::string bytes = testsupport::readFile(jpeg24Megapixels());
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 3;
    cinfo.scale_denom = 8;
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[4];
        for (int k = 0; k < 4; ++k) {
            const int row = std::min(static_cast<int>(cinfo.output_scanline) + k, BandHeight - 1);
            rows[k] = image.scanLine(row);
        }
        jpeg_read_scanlines(&cinfo, rows,
                            std::min(4U, cinfo.output_height - cinfo.output_scanline));
        if (conversion != nullptr) {
            conversion->rowsDecoded(static_cast<int>(cinfo.output_scanline));
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

// The decode alone, as the loader does it for an untagged picture.
void BM_DecodeAtThreeEighths(benchmark::State& state) {
    QImage image(BandWidth, BandHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        decodeAtThreeEighths(image, nullptr);
    }
}
BENCHMARK(BM_DecodeAtThreeEighths)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decode with Adobe RGB to sRGB conversion of each run of rows while the next are decoded.
void BM_DecodeConvertingRows(benchmark::State& state) {
    const auto transform = host::transformBetween(profileOf(colourtest::adobeRgbProfile()),
                                                  host::ColourProfile::srgb());
    QImage image(BandWidth, BandHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        host::BackgroundConversion conversion(transform, image.bits(), image.bytesPerLine(),
                                              BandWidth);
        decodeAtThreeEighths(image, &conversion);
        conversion.finish();
    }
}
BENCHMARK(BM_DecodeConvertingRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// Building a transform once per pair of profiles (afterwards it is kept).
void BM_BuildTransform(benchmark::State& state, const colourtest::Icc& icc) {
    const host::ColourProfile source = profileOf(icc);
    for (auto _ : state) {
        auto transform = host::ColourTransform::build(source, host::ColourProfile::srgb());
        benchmark::DoNotOptimize(transform.get());
    }
}
BENCHMARK_CAPTURE(BM_BuildTransform, AdobeRgb, colourtest::adobeRgbProfile())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BuildTransform, LutProfile,
                  colourtest::rotatingLutProfile(colourtest::LutType::MAB))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BuildTransform, CmykLutProfile, colourtest::cmykLutProfile())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A display profile whose curves have the most entries Little CMS reads (32767): it inverts them,
// each entry by a search through the table.
void BM_BuildToLongCurves(benchmark::State& state) {
    constexpr int Entries = 32767;
    std::vector<cmsUInt16Number> table(Entries);
    for (int i = 0; i < Entries; ++i) {
        table[static_cast<std::size_t>(i)] =
            static_cast<cmsUInt16Number>(65535.0 * std::pow(i / (Entries - 1.0), 2.2) + 0.5);
    }
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curves[3];
    for (cmsToneCurve*& curve : curves) {
        // Three different curves, so that none is shared.
        table[1] = static_cast<cmsUInt16Number>(table[1] + 1);
        curve = cmsBuildTabulatedToneCurve16(nullptr, Entries, table.data());
    }
    const host::ColourProfile display =
        profileOf(colourtest::saved(cmsCreateRGBProfile(&d65, &primaries, curves)));
    cmsFreeToneCurveTriple(curves);
    for (auto _ : state) {
        auto transform = host::ColourTransform::build(host::ColourProfile::srgb(), display);
        benchmark::DoNotOptimize(transform.get());
    }
}
BENCHMARK(BM_BuildToLongCurves)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worst a profile within the size limit can cost: reading it, and building its transform.
void BM_BiggestTable(benchmark::State& state) {
    const colourtest::Icc icc = colourtest::tableProfile(88);
    for (auto _ : state) {
        const auto profile = host::ColourProfile::fromIcc(icc);
        auto transform = host::ColourTransform::build(*profile, host::ColourProfile::srgb());
        benchmark::DoNotOptimize(transform.get());
    }
    state.SetLabel(std::to_string(icc.size()) + " bytes");
}
BENCHMARK(BM_BiggestTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading a picture's embedded profile, at every display of a tagged picture.
void BM_ProfileFromIcc(benchmark::State& state, const colourtest::Icc& icc) {
    for (auto _ : state) {
        auto profile = host::ColourProfile::fromIcc(icc);
        benchmark::DoNotOptimize(profile);
    }
}
BENCHMARK_CAPTURE(BM_ProfileFromIcc, AdobeRgb, colourtest::adobeRgbProfile())
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ProfileFromIcc, LutProfile,
                  colourtest::rotatingLutProfile(colourtest::LutType::MAB))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Reading the display's profile from the root window of a private Xvfb, at every layout.
void BM_ReadDisplayProfile(benchmark::State& state, bool published) {
    std::unique_ptr<testsupport::XvfbServer> server;
    try {
        server = std::make_unique<testsupport::XvfbServer>();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    colourtest::RootWindowPublisher publisher(server->displayName());
    if (published) {
        publisher.publish("_ICC_PROFILE", colourtest::adobeRgbProfile());
    }
    host::X11ProfileReader reader(publisher.connection(), publisher.root());
    for (auto _ : state) {
        auto profile = reader.profileOfMonitor(0);
        benchmark::DoNotOptimize(profile);
    }
}
BENCHMARK_CAPTURE(BM_ReadDisplayProfile, Published, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadDisplayProfile, None, false)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The tagged display against the untagged one, measured in turn within each iteration so that
// both meet the same load on the machine. "extra" is what colour management adds, as a share of
// the untagged time, with the conversion:
// - after loading: the loader's display, then the embedded profile read, the kept transform
//   found and the decoded band converted at once, shared out to the pool;
// - while decoding: the decode alone against the decode that hands its rows to a
//   BackgroundConversion as they come.
void BM_TaggedOverUntagged(benchmark::State& state, bool whileDecoding) {
    using Clock = std::chrono::steady_clock;
    const colourtest::Icc icc = colourtest::adobeRgbProfile();
    host::FilePictureLoader loader;
    Band band;
    QImage image(BandWidth, BandHeight, QImage::Format_RGB32);
    host::transformBetween(profileOf(icc), host::ColourProfile::srgb());
    double untagged = 0;
    double tagged = 0;
    for (auto _ : state) {
        band.restore(state);
        const auto start = Clock::now();
        if (whileDecoding) {
            decodeAtThreeEighths(image, nullptr);
        } else {
            host::Picture picture = loader.load(jpeg24Megapixels(), [](QSize natural) {
                return natural.scaled(FitArea, Qt::KeepAspectRatio);
            });
            benchmark::DoNotOptimize(picture.image.constBits());
        }
        const auto middle = Clock::now();
        const auto transform = host::transformBetween(profileOf(icc), host::ColourProfile::srgb());
        if (whileDecoding) {
            host::BackgroundConversion conversion(transform, image.bits(), image.bytesPerLine(),
                                                  BandWidth);
            decodeAtThreeEighths(image, &conversion);
            conversion.finish();
        } else {
            transform->apply(band.bits(), band.stride(), BandWidth, BandHeight);
        }
        const auto end = Clock::now();
        const double before = std::chrono::duration<double, std::milli>(middle - start).count();
        const double after = std::chrono::duration<double, std::milli>(end - middle).count();
        untagged += before;
        // Converting after loading adds to the load; converting while decoding replaces it.
        tagged += whileDecoding ? after : before + after;
    }
    state.counters["untagged_ms"] =
        benchmark::Counter(untagged, benchmark::Counter::kAvgIterations);
    state.counters["tagged_ms"] = benchmark::Counter(tagged, benchmark::Counter::kAvgIterations);
    state.counters["extra_percent"] = 100.0 * (tagged - untagged) / untagged;
}
BENCHMARK_CAPTURE(BM_TaggedOverUntagged, AfterLoading, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TaggedOverUntagged, WhileDecoding, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
