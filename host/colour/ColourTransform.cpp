/*
 * Links two profiles into a Little CMS transform and runs it in place over bands of pixels.
 * apply() checks the band, then either converts it on the calling thread or cuts it into slices of
 * whole rows for the pool; both ways end in applySerially(). Slices share no rows, so the threads
 * need no lock.
 */
#include "host/colour/ColourTransform.h"

#include "host/colour/Lcms.h"

#include <QThreadPool>
#include <QtConcurrentMap>

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <vector>

namespace host {

namespace {

// The byte of an RGB32 pixel that holds 0xFF.
constexpr int FourthByte = std::endian::native == std::endian::little ? 3 : 0;

struct Slice {
    std::uint8_t* pixels;
    int rows;
};

} // namespace

void ColourTransform::Deleter::operator()(void* transform) const {
    cmsDeleteTransform(transform);
}

ColourTransform::ColourTransform(void* transform, ColourProfile::Model sourceModel)
    : transform_(transform), sourceModel_(sourceModel) {}

std::shared_ptr<const ColourTransform> ColourTransform::build(const ColourProfile& source,
                                                              const ColourProfile& target) {
    if (target.model() != ColourProfile::Model::Rgb) {
        return nullptr;
    }
    // These handles are closed on return; a finished Little CMS transform no longer needs the
    // profiles it was linked from.
    const lcms::Profile from = lcms::openProfile(source.icc());
    const lcms::Profile to = lcms::openProfile(target.icc());
    if (!from || !to) {
        return nullptr;
    }
    lcms::Transform transform = lcms::link(from.get(), source.model(), to.get());
    if (!transform) {
        return nullptr;
    }
    // Ownership moves from the lcms::Transform to this class's own pointer, whose deleter makes
    // the same call. The private constructor rules out std::make_shared.
    return std::shared_ptr<const ColourTransform>(
        new ColourTransform(transform.release(), source.model()));
}

void ColourTransform::apply(std::uint8_t* pixels, qsizetype stride, int width, int rows) const {
    if (width <= 0 || rows <= 0) {
        return;
    }
    // The upper limit is there because applySerially() narrows the stride to 32 bits.
    if (stride < qsizetype{width} * 4 || stride > std::numeric_limits<cmsUInt32Number>::max()) {
        throw std::invalid_argument("the band's stride does not fit its width");
    }
    // Once the application object is gone, so is the global pool.
    QThreadPool* pool = QThreadPool::globalInstance();
    const qsizetype pixelCount = qsizetype{width} * rows;
    const qsizetype sliceCount =
        pool == nullptr
            ? 1
            : std::min<qsizetype>({pool->maxThreadCount(), pixelCount / PixelsWorthAThread, rows});
    // A task of BackgroundConversion holds at most PixelsWorthAThread pixels or a single row, so
    // it takes this path and is not split again.
    if (sliceCount <= 1) {
        applySerially(pixels, stride, width, rows);
        return;
    }
    std::vector<Slice> slices;
    // Rounded up so that no rows are left over: 10 rows in 4 slices give 3, 3, 3 and 1. 5 rows
    // give 2, 2 and 1, one slice fewer than planned.
    const int rowsPerSlice = static_cast<int>((rows + sliceCount - 1) / sliceCount);
    for (int first = 0; first < rows; first += rowsPerSlice) {
        slices.push_back({pixels + first * stride, std::min(rowsPerSlice, rows - first)});
    }
    QtConcurrent::blockingMap(pool, slices, [this, stride, width](const Slice& slice) {
        applySerially(slice.pixels, stride, width, slice.rows);
    });
}

void ColourTransform::applySerially(std::uint8_t* pixels, qsizetype stride, int width,
                                    int rows) const {
    const auto bytesPerLine = static_cast<cmsUInt32Number>(stride);
    cmsDoTransformLineStride(transform_.get(), pixels, pixels, static_cast<cmsUInt32Number>(width),
                             static_cast<cmsUInt32Number>(rows), bytesPerLine, bytesPerLine, 0, 0);
    if (sourceModel_ == ColourProfile::Model::Cmyk) {
        // Little CMS writes the three colour bytes only; the fourth still holds K.
        for (int y = 0; y < rows; ++y) {
            std::uint8_t* row = pixels + y * stride;
            for (int x = 0; x < width; ++x) {
                row[x * 4 + FourthByte] = 0xFF;
            }
        }
    }
}

} // namespace host
