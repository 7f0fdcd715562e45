#include "host/picture/RowReducer.h"

#include "host/picture/Picture.h"
#include "host/picture/PictureLimits.h"
#include "host/picture/RowReducerLanes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace host {

namespace {

using namespace rowlanes;

// The sums of an output pixel's blue, green and red (and alpha, where it counts) lie side by side
// in a row of sums; an opaque pixel's fourth byte is left out. Storing the four lanes of such a
// pixel reaches one lane into the next pixel, which is stored afterwards, or at the end of the
// row into a spare lane.
constexpr std::size_t OpaqueLanes = 3;
constexpr std::size_t PremultipliedLanes = 4;
constexpr int RowsAtOnce = 4;

// Qt's smooth scaling weighs source pixels in units of 1 << 14 per output pixel and reads
// positions in 16.16 fixed point; the same figures give the same pixels.
constexpr std::int64_t WeightUnit = 1 << 14;
constexpr int PositionShift = 16;
constexpr std::int64_t PositionOne = std::int64_t{1} << PositionShift;
// A row's weighted sums are cut by this many bits before the rows are weighed, the columns' and
// the rows' weights together by this many at the end, as Qt does.
constexpr int ColumnSumShift = 4;
constexpr int FinalShift = 24;

[[noreturn]] void refuse(const char* why) {
    throw PictureLoadError(why);
}

// `source`, once `target` is found to be a size the reducer makes of it.
QSize checked(QSize source, QSize target) {
    if (source.isEmpty() || target.isEmpty()) {
        throw std::invalid_argument("RowReducer: empty source or target");
    }
    if (target.width() > source.width() || target.height() > source.height()) {
        throw std::invalid_argument("RowReducer: the target is larger than the source");
    }
    // As fitsPictureLimit, in a form that cannot overflow for any two ints.
    if (static_cast<long long>(target.width()) * target.height() > MaxPictureBytes / 4) {
        refuse("the draw size is too large");
    }
    return source;
}

// The loops over whole rows of sums are plain enough for the compiler to vectorise; on x86-64 it
// also builds them for AVX2, which multiplies eight lanes at once, chosen when the processor has
// it.
#if defined(__x86_64__)
#define ROW_REDUCER_VECTORISED __attribute__((target_clones("avx2", "default")))
#else
#define ROW_REDUCER_VECTORISED
#endif

ROW_REDUCER_VECTORISED void addWeighted(std::uint32_t* sums, const std::uint32_t* reduced,
                                        std::size_t length, std::uint32_t weight) {
    for (std::size_t i = 0; i < length; ++i) {
        sums[i] += reduced[i] * weight;
    }
}

ROW_REDUCER_VECTORISED void writeOpaquePixels(QRgb* out, const std::uint32_t* sums,
                                              std::size_t width) {
    for (std::size_t x = 0; x < width; ++x, sums += OpaqueLanes) {
        out[x] =
            qRgb(static_cast<int>(sums[2] >> FinalShift), static_cast<int>(sums[1] >> FinalShift),
                 static_cast<int>(sums[0] >> FinalShift));
    }
}

ROW_REDUCER_VECTORISED void writePremultipliedPixels(QRgb* out, const std::uint32_t* sums,
                                                     std::size_t width) {
    for (std::size_t x = 0; x < width; ++x, sums += PremultipliedLanes) {
        out[x] =
            qRgba(static_cast<int>(sums[2] >> FinalShift), static_cast<int>(sums[1] >> FinalShift),
                  static_cast<int>(sums[0] >> FinalShift), static_cast<int>(sums[3] >> FinalShift));
    }
}

} // namespace

RowReducer::Axis::Axis(int sourceLength, int targetLength)
    : sourceLength_(sourceLength),
      step_((std::int64_t{sourceLength} << PositionShift) / targetLength),
      fullWeight_(static_cast<std::uint32_t>(
          (std::int64_t{targetLength} * WeightUnit + sourceLength - 1) / sourceLength)) {}

RowReducer::Span RowReducer::Axis::span(int output) const {
    // Output pixel i starts at i times the source-to-target ratio; the first source pixel it
    // touches counts for the part of it that lies inside, each further one for a full
    // target/source share, and the last one for what is left of the unit.
    const std::int64_t full = fullWeight_;
    const std::int64_t position = output * step_;
    const auto head = static_cast<int>(position >> PositionShift);
    const std::int64_t headWeight =
        ((PositionOne - (position & (PositionOne - 1))) * full) >> PositionShift;
    const std::int64_t rest = WeightUnit - headWeight;
    const std::int64_t fullPixels = rest > 0 ? (rest - 1) / full : 0;
    const std::int64_t tailWeight = rest - fullPixels * full;
    // Qt's spans end inside the source for every pair of lengths up to 72000 (checked one by
    // one); the bound keeps a longer source's last span from pointing past the edge.
    const int tail = static_cast<int>(
        std::min<std::int64_t>(rest > 0 ? head + fullPixels + 1 : head, sourceLength_ - 1));
    return {head, tail, static_cast<std::uint32_t>(headWeight),
            static_cast<std::uint32_t>(tailWeight)};
}

std::uint32_t RowReducer::Axis::weightOver(const Span& s, int first, int last) const {
    std::uint32_t weight = 0;
    if (s.head >= first && s.head <= last) {
        weight += s.headWeight;
    }
    const int inner = std::min(s.tail - 1, last) - std::max(s.head + 1, first) + 1;
    if (inner > 0) {
        weight += static_cast<std::uint32_t>(inner) * fullWeight_;
    }
    if (s.tail >= first && s.tail <= last) {
        weight += s.tailWeight;
    }
    return weight;
}

RowReducer::RowReducer(QSize source, QSize target, RowOrder order, PixelFormat format)
    : sourceSize_(source), order_(order), format_(format),
      lanesPerPixel_(format == PixelFormat::Opaque ? OpaqueLanes : PremultipliedLanes),
      columns_(checked(source, target).width(), target.width()),
      rows_(source.height(), target.height()) {
    // Output rows' spans move down monotonically, so the rows sharing a source row are
    // neighbours; the most of them at any one source row is the number of open rows needed.
    openRows_ = order == RowOrder::AnyOrder ? target.height() : 1;
    for (int y = 0; y < target.height() && order != RowOrder::AnyOrder; ++y) {
        const int tail = rows_.span(y).tail;
        int sharing = y + 1;
        while (sharing < target.height() && rows_.span(sharing).head <= tail) {
            ++sharing;
        }
        openRows_ = std::max(openRows_, sharing - y);
    }
    nextOutputRow_ = order == RowOrder::TopFirst ? 0 : target.height() - 1;

    // The memory bound holds for all that the reducer keeps, not only for the picture.
    reducedLength_ = static_cast<std::size_t>(target.width()) * lanesPerPixel_ + 1;
    if (heldBytes(target, lanesPerPixel_, openRows_) > static_cast<std::size_t>(MaxPictureBytes)) {
        refuse("the draw size is too large");
    }
    image_ = QImage(target, format == PixelFormat::Opaque ? QImage::Format_RGB32
                                                          : QImage::Format_ARGB32_Premultiplied);
    if (image_.isNull()) {
        refuse("out of memory for the reduced picture");
    }
    columnSpans_.reserve(static_cast<std::size_t>(target.width()));
    for (int x = 0; x < target.width(); ++x) {
        columnSpans_.push_back(columns_.span(x));
    }
    reducedRows_.assign(reducedLength_ * RowsAtOnce, 0);
    sums_.assign(reducedLength_ * static_cast<std::size_t>(openRows_), 0);
}

std::size_t RowReducer::heldBytes(QSize target, std::size_t lanesPerPixel, int openRows) {
    const auto width = static_cast<std::size_t>(target.width());
    const std::size_t sumRows =
        static_cast<std::size_t>(RowsAtOnce) + static_cast<std::size_t>(openRows);
    return width * (4 * static_cast<std::size_t>(target.height()) + sizeof(Span)) +
           (width * lanesPerPixel + 1) * sumRows * sizeof(std::uint32_t);
}

bool RowReducer::fitsInAnyOrder(QSize target, PixelFormat format) {
    return heldBytes(target, format == PixelFormat::Opaque ? OpaqueLanes : PremultipliedLanes,
                     target.height()) <= static_cast<std::size_t>(MaxPictureBytes);
}

template <class Add>
void RowReducer::reduceRows(const uchar* firstRow, qsizetype stride, int count, Add add) {
    // Rows are reduced across a few at a time, which shares the work of walking the spans.
    for (int done = 0; done < count;) {
        const int rows = std::min(count - done, RowsAtOnce);
        const uchar* first = firstRow + done * stride;
        switch (rows) {
        case 4:
            reduceRowsHorizontally<4>(first, stride);
            break;
        case 3:
            reduceRowsHorizontally<3>(first, stride);
            break;
        case 2:
            reduceRowsHorizontally<2>(first, stride);
            break;
        default:
            reduceRowsHorizontally<1>(first, stride);
            break;
        }
        for (int k = 0; k < rows; ++k) {
            add(k, done + k);
        }
        done += rows;
    }
}

void RowReducer::addRows(const uchar* firstRow, qsizetype stride, int count) {
    checkNextRows(count);
    reduceRows(firstRow, stride, count, [this](int slot, int k) {
        const int row = sourceRowOf(rowsAdded_ + k);
        addReducedRow(slot, row, row);
    });
    rowsAdded_ += count;
}

void RowReducer::addRepeatedRow(const uchar* row, int count) {
    checkNextRows(count);
    if (count == 0) {
        return;
    }
    reduceRowsHorizontally<1>(row, 0);
    const auto [first, last] = nextSourceRows(count);
    addReducedRow(0, first, last);
    rowsAdded_ += count;
}

void RowReducer::checkNextRows(int count) const {
    if (runs_.underWay) {
        throw std::logic_error("RowReducer: a row of runs is under way");
    }
    if (order_ == RowOrder::AnyOrder) {
        throw std::logic_error("RowReducer: rows in any order come with their places");
    }
    if (count < 0 || count > sourceSize_.height() - rowsAdded_) {
        throw std::logic_error("RowReducer: more rows than the source has");
    }
}

std::pair<int, int> RowReducer::nextSourceRows(int count) const {
    const int first = sourceRowOf(rowsAdded_);
    const int last = sourceRowOf(rowsAdded_ + count - 1);
    return {std::min(first, last), std::max(first, last)};
}

void RowReducer::checkPlaces(int place, int step, int count) const {
    if (order_ != RowOrder::AnyOrder) {
        throw std::logic_error("RowReducer: only rows in any order come with their places");
    }
    if (count < 0 || count > sourceSize_.height() - rowsAdded_ || step < 1 || place < 0 ||
        (count > 0 && place + static_cast<long long>(count - 1) * step >= sourceSize_.height())) {
        throw std::logic_error("RowReducer: rows outside the source");
    }
}

void RowReducer::addRowsAt(int place, int step, const uchar* firstRow, qsizetype stride,
                           int count) {
    checkPlaces(place, step, count);
    reduceRows(firstRow, stride, count, [this, place, step](int slot, int k) {
        const int row = place + k * step;
        addReducedRowAnywhere(slot, row, row);
    });
    rowsAdded_ += count;
}

void RowReducer::addRepeatedRowAt(int place, int step, int count, const uchar* row) {
    checkPlaces(place, step, count);
    if (count == 0) {
        return;
    }
    reduceRowsHorizontally<1>(row, 0);
    if (step == 1) {
        addReducedRowAnywhere(0, place, place + count - 1);
    } else {
        for (int k = 0; k < count; ++k) {
            addReducedRowAnywhere(0, place + k * step, place + k * step);
        }
    }
    rowsAdded_ += count;
}

int RowReducer::sourceRowOf(int arrival) const {
    return order_ == RowOrder::TopFirst ? arrival : sourceSize_.height() - 1 - arrival;
}

template <class Add>
void RowReducer::forOutputRows(int first, int last, Add add) {
    // The open output rows that these source rows are part of, nearest to the finishing end
    // first. An output row is finished with its last source row to arrive; the rows after an
    // unfinished one all share that one's last source row, so they stay open too.
    const int outputRows = image_.height();
    const bool topFirst = order_ == RowOrder::TopFirst;
    const int direction = topFirst ? 1 : -1;
    for (int y = nextOutputRow_; y >= 0 && y < outputRows; y += direction) {
        const Span span = rows_.span(y);
        if (topFirst ? span.head > last : span.tail < first) {
            break;
        }
        if (const std::uint32_t weight = rows_.weightOver(span, first, last); weight > 0) {
            add(y, weight);
        }
        if (y == nextOutputRow_ && (topFirst ? span.tail <= last : span.head >= first)) {
            finishOutputRow(y);
            nextOutputRow_ += direction;
        }
    }
}

void RowReducer::addReducedRow(int reducedRow, int first, int last) {
    forOutputRows(first, last, [this, reducedRow](int y, std::uint32_t weight) {
        addToSums(reducedRow, y, weight);
    });
}

void RowReducer::addReducedRowAnywhere(int reducedRow, int first, int last) {
    // The spans move down monotonically: the first output row that reaches `first` is found by
    // halving, and the rows from it on take their share until one starts below `last`.
    int low = 0;
    int high = image_.height();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (rows_.span(middle).tail < first) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    for (int y = low; y < image_.height(); ++y) {
        const Span span = rows_.span(y);
        if (span.head > last) {
            break;
        }
        if (const std::uint32_t weight = rows_.weightOver(span, first, last); weight > 0) {
            addToSums(reducedRow, y, weight);
        }
    }
}

template <int Rows>
void RowReducer::reduceRowsHorizontally(const uchar* first, qsizetype stride) {
    const uchar* rows[Rows];
    std::uint32_t* out[Rows];
    for (int k = 0; k < Rows; ++k) {
        rows[k] = first + k * stride;
        out[k] = reducedRows_.data() + static_cast<std::size_t>(k) * reducedLength_;
    }
    const auto pixel = [](const uchar* row, int x) {
        return row + static_cast<std::size_t>(x) * 4;
    };
    const std::uint32_t full = columns_.fullWeight();
    const std::uint32_t fullPair = weightPair(full, full);
    for (const Span& span : columnSpans_) {
        const std::uint32_t edgeWeights = weightPair(span.headWeight, span.tailWeight);
        Lanes sums[Rows];
        for (int k = 0; k < Rows; ++k) {
            sums[k] =
                weighedPair(pixel(rows[k], span.head), pixel(rows[k], span.tail), edgeWeights);
        }
        int x = span.head + 1;
        for (; x + 1 < span.tail; x += 2) {
            for (int k = 0; k < Rows; ++k) {
                sums[k] =
                    sumOf(sums[k], weighedPair(pixel(rows[k], x), pixel(rows[k], x + 1), fullPair));
            }
        }
        if (x < span.tail) {
            for (int k = 0; k < Rows; ++k) {
                sums[k] = sumOf(sums[k], weighedPair(pixel(rows[k], x), pixel(rows[k], x), full));
            }
        }
        for (int k = 0; k < Rows; ++k) {
            store(out[k], shiftedRight<ColumnSumShift>(sums[k]));
            out[k] += lanesPerPixel_;
        }
    }
}

std::uint32_t RowReducer::columnWeight(int column) const {
    const Span& span = columnSpans_[static_cast<std::size_t>(column)];
    return columns_.weightOver(span, span.head, span.tail);
}

void RowReducer::startRun(int x, int count) {
    if (order_ == RowOrder::AnyOrder) {
        throw std::logic_error("RowReducer: rows in any order come with their places");
    }
    if (rowsAdded_ == sourceSize_.height() || count < 0 || x < runs_.end ||
        count > sourceSize_.width() - x) {
        throw std::logic_error("RowReducer: a run outside the row, or out of order");
    }
    if (runs_.sums.empty()) {
        const auto columns = static_cast<std::size_t>(image_.width());
        runs_.sums.assign(columns * 4, 0);
        runs_.covered.assign(columns, 0);
        runs_.reached.reserve(columns);
    }
    runs_.underWay = true;
}

void RowReducer::addRunWeighted(int x, int last, QRgb pixel) {
    const int columns = image_.width();
    while (runs_.column < columns &&
           columnSpans_[static_cast<std::size_t>(runs_.column)].tail < x) {
        ++runs_.column;
    }
    for (int k = runs_.column;
         k < columns && columnSpans_[static_cast<std::size_t>(k)].head <= last; ++k) {
        const std::uint32_t weight =
            columns_.weightOver(columnSpans_[static_cast<std::size_t>(k)], x, last);
        if (weight == 0) {
            continue;
        }
        const auto column = static_cast<std::size_t>(k);
        if (runs_.covered[column] == 0) {
            runs_.reached.push_back(k);
        }
        runs_.covered[column] += weight;
        std::uint32_t* sums = runs_.sums.data() + column * 4;
        for (std::size_t lane = 0; lane < lanesPerPixel_; ++lane) {
            sums[lane] += (pixel >> (8 * lane) & 0xFF) * weight;
        }
    }
    runs_.end = last + 1;
}

void RowReducer::addRun(int x, QRgb pixel, int count) {
    startRun(x, count);
    if (count > 0) {
        addRunWeighted(x, x + count - 1, pixel);
    }
}

void RowReducer::addRunPixels(int x, const uchar* pixels, int count) {
    startRun(x, count);
    for (int k = 0; k < count; ++k) {
        addRunWeighted(x + k, x + k, pixelAt(pixels + static_cast<std::size_t>(k) * 4));
    }
}

void RowReducer::finishRunRow(QRgb background) {
    if (!runs_.underWay) {
        startRun(runs_.end, 0);
    }
    const auto lanes = lanesPerPixel_;
    if (!runs_.hasBackground) {
        runs_.hasBackground = true;
        runs_.background = background;
        runs_.backgroundReduced.assign(reducedLength_, 0);
        runs_.backgroundWeight.assign(static_cast<std::size_t>(openRows_), 0);
        for (int k = 0; k < image_.width(); ++k) {
            for (std::size_t lane = 0; lane < lanes; ++lane) {
                runs_.backgroundReduced[static_cast<std::size_t>(k) * lanes + lane] =
                    (background >> (8 * lane) & 0xFF) * columnWeight(k) >> ColumnSumShift;
            }
        }
    } else if (runs_.background != background) {
        throw std::logic_error("RowReducer: rows of runs on another background");
    }
    // Each column the runs reached: its whole sum, cut as a row given whole is, less the
    // background's; the differences wrap around, and the sums they go into come out whole.
    for (const int k : runs_.reached) {
        const auto column = static_cast<std::size_t>(k);
        const std::uint32_t rest = columnWeight(k) - runs_.covered[column];
        std::uint32_t* sums = runs_.sums.data() + column * 4;
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            const std::uint32_t whole =
                (sums[lane] + (background >> (8 * lane) & 0xFF) * rest) >> ColumnSumShift;
            sums[lane] = whole - runs_.backgroundReduced[column * lanes + lane];
        }
    }
    const int row = sourceRowOf(rowsAdded_);
    forOutputRows(row, row, [this, lanes](int y, std::uint32_t weight) {
        std::uint32_t* out = sumsOf(y);
        for (const int k : runs_.reached) {
            const std::uint32_t* difference = runs_.sums.data() + static_cast<std::size_t>(k) * 4;
            for (std::size_t lane = 0; lane < lanes; ++lane) {
                out[static_cast<std::size_t>(k) * lanes + lane] += difference[lane] * weight;
            }
        }
        runs_.backgroundWeight[static_cast<std::size_t>(y % openRows_)] += weight;
    });
    dropRunRow();
    ++rowsAdded_;
}

void RowReducer::dropRunRow() {
    for (const int k : runs_.reached) {
        const auto column = static_cast<std::size_t>(k);
        std::fill_n(runs_.sums.data() + column * 4, 4, 0);
        runs_.covered[column] = 0;
    }
    runs_.reached.clear();
    runs_.underWay = false;
    runs_.end = 0;
    runs_.column = 0;
}

void RowReducer::addRowsOf(QRgb pixel, int count) {
    checkNextRows(count);
    if (count == 0) {
        return;
    }
    const auto [first, last] = nextSourceRows(count);
    if (runs_.hasBackground && pixel == runs_.background) {
        forOutputRows(first, last, [this](int y, std::uint32_t weight) {
            runs_.backgroundWeight[static_cast<std::size_t>(y % openRows_)] += weight;
        });
    } else {
        for (int k = 0; k < image_.width(); ++k) {
            for (std::size_t lane = 0; lane < lanesPerPixel_; ++lane) {
                reducedRows_[static_cast<std::size_t>(k) * lanesPerPixel_ + lane] =
                    (pixel >> (8 * lane) & 0xFF) * columnWeight(k) >> ColumnSumShift;
            }
        }
        addReducedRow(0, first, last);
    }
    rowsAdded_ += count;
}

void RowReducer::addToSums(int reducedRow, int outputRow, std::uint32_t weight) {
    addWeighted(sumsOf(outputRow),
                reducedRows_.data() + static_cast<std::size_t>(reducedRow) * reducedLength_,
                reducedLength_, weight);
}

void RowReducer::finishOutputRow(int outputRow) {
    std::uint32_t* sums = sumsOf(outputRow);
    if (!runs_.backgroundWeight.empty()) {
        // The background's share of the rows of runs, added once for all of them.
        std::uint32_t& weight =
            runs_.backgroundWeight[static_cast<std::size_t>(outputRow % openRows_)];
        if (weight > 0) {
            addWeighted(sums, runs_.backgroundReduced.data(), reducedLength_, weight);
            weight = 0;
        }
    }
    auto* const out = reinterpret_cast<QRgb*>(image_.scanLine(outputRow));
    const auto width = static_cast<std::size_t>(image_.width());
    if (format_ == PixelFormat::Opaque) {
        writeOpaquePixels(out, sums, width);
    } else {
        writePremultipliedPixels(out, sums, width);
    }
    std::fill(sums, sums + reducedLength_, 0);
}

std::uint32_t* RowReducer::sumsOf(int outputRow) {
    return sums_.data() + static_cast<std::size_t>(outputRow % openRows_) * reducedLength_;
}

QImage RowReducer::takeImage() {
    if (!isComplete()) {
        throw std::logic_error("RowReducer: the source's rows have not all arrived");
    }
    if (order_ == RowOrder::AnyOrder) {
        for (int y = 0; y < image_.height(); ++y) {
            finishOutputRow(y);
        }
    }
    return std::move(image_);
}

} // namespace host
