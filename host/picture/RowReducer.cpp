#include "host/picture/RowReducer.h"

#include "host/picture/Picture.h"
#include "host/picture/PictureLimits.h"
#include "host/picture/RowReducerLanes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace host {

namespace {

using namespace rowlanes;

// The sums of an output pixel's blue, green and red lie side by side in a row of sums; the
// pixels' fourth bytes are left out. Storing the four lanes of a pixel reaches one lane into the
// next pixel, which is stored afterwards, or at the end of the row into a spare lane.
constexpr std::size_t LanesPerPixel = 3;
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
    for (std::size_t x = 0; x < width; ++x, sums += LanesPerPixel) {
        out[x] =
            qRgb(static_cast<int>(sums[2] >> FinalShift), static_cast<int>(sums[1] >> FinalShift),
                 static_cast<int>(sums[0] >> FinalShift));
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

std::uint32_t RowReducer::Axis::weight(int output, int source) const {
    const Span s = span(output);
    std::uint32_t weight = 0;
    if (source == s.head) {
        weight += s.headWeight;
    }
    if (source > s.head && source < s.tail) {
        weight += fullWeight_;
    }
    if (source == s.tail) {
        weight += s.tailWeight;
    }
    return weight;
}

RowReducer::RowReducer(QSize source, QSize target, RowOrder order)
    : sourceSize_(source), order_(order), columns_(checked(source, target).width(), target.width()),
      rows_(source.height(), target.height()) {
    // Output rows' spans move down monotonically, so the rows sharing a source row are
    // neighbours; the most of them at any one source row is the number of open rows needed.
    openRows_ = 1;
    for (int y = 0; y < target.height(); ++y) {
        const int tail = rows_.span(y).tail;
        int sharing = y + 1;
        while (sharing < target.height() && rows_.span(sharing).head <= tail) {
            ++sharing;
        }
        openRows_ = std::max(openRows_, sharing - y);
    }
    nextOutputRow_ = order == RowOrder::TopFirst ? 0 : target.height() - 1;

    // The memory bound holds for all that the reducer keeps, not only for the picture.
    reducedLength_ = static_cast<std::size_t>(target.width()) * LanesPerPixel + 1;
    const std::size_t sumRows =
        static_cast<std::size_t>(RowsAtOnce) + static_cast<std::size_t>(openRows_);
    const std::size_t held = static_cast<std::size_t>(target.width()) *
                                 (4 * static_cast<std::size_t>(target.height()) + sizeof(Span)) +
                             reducedLength_ * sumRows * sizeof(std::uint32_t);
    if (held > static_cast<std::size_t>(MaxPictureBytes)) {
        refuse("the draw size is too large");
    }
    image_ = QImage(target, QImage::Format_RGB32);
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

void RowReducer::addRows(const uchar* firstRow, qsizetype stride, int count) {
    if (count < 0 || count > sourceSize_.height() - rowsAdded_) {
        throw std::logic_error("RowReducer: more rows than the source has");
    }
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
            const int arrival = rowsAdded_ + done + k;
            addReducedRow(k, order_ == RowOrder::TopFirst ? arrival
                                                          : sourceSize_.height() - 1 - arrival);
        }
        done += rows;
    }
    rowsAdded_ += count;
}

void RowReducer::addRepeatedRow(const uchar* row, int count) {
    if (count < 0 || count > sourceSize_.height() - rowsAdded_) {
        throw std::logic_error("RowReducer: more rows than the source has");
    }
    if (count == 0) {
        return;
    }
    reduceRowsHorizontally<1>(row, 0);
    // The source rows the run covers, and the weight each open output row takes of them all: the
    // sum of what it takes of each, as the rows are equal.
    const bool topFirst = order_ == RowOrder::TopFirst;
    const int first = topFirst ? rowsAdded_ : sourceSize_.height() - rowsAdded_ - count;
    const int last = first + count - 1;
    const int outputRows = image_.height();
    const int direction = topFirst ? 1 : -1;
    for (int y = nextOutputRow_; y >= 0 && y < outputRows; y += direction) {
        const Span span = rows_.span(y);
        if (topFirst ? span.head > last : span.tail < first) {
            break;
        }
        std::uint32_t weight = 0;
        if (span.head >= first && span.head <= last) {
            weight += span.headWeight;
        }
        if (span.tail >= first && span.tail <= last) {
            weight += span.tailWeight;
        }
        const int middleFirst = std::max(first, span.head + 1);
        const int middleLast = std::min(last, span.tail - 1);
        if (middleLast >= middleFirst) {
            weight += rows_.fullWeight() * static_cast<std::uint32_t>(middleLast - middleFirst + 1);
        }
        if (weight > 0) {
            addToSums(0, y, weight);
        }
        // An output row is finished with its last source row to arrive.
        if ((topFirst ? span.tail : span.head) >= first &&
            (topFirst ? span.tail : span.head) <= last && y == nextOutputRow_) {
            finishOutputRow(y);
            nextOutputRow_ += direction;
        }
    }
    rowsAdded_ += count;
}

void RowReducer::addReducedRow(int reducedRow, int sourceRow) {
    // The open output rows that this source row is part of, nearest to the finishing end first.
    const int outputRows = image_.height();
    const bool topFirst = order_ == RowOrder::TopFirst;
    const int direction = topFirst ? 1 : -1;
    const auto covers = [&](int y) {
        const Span span = rows_.span(y);
        return topFirst ? span.head <= sourceRow : span.tail >= sourceRow;
    };
    for (int y = nextOutputRow_; y >= 0 && y < outputRows && covers(y); y += direction) {
        if (const std::uint32_t weight = rows_.weight(y, sourceRow); weight > 0) {
            addToSums(reducedRow, y, weight);
        }
    }
    // An output row is finished with its last source row to arrive.
    while (nextOutputRow_ >= 0 && nextOutputRow_ < outputRows) {
        const Span span = rows_.span(nextOutputRow_);
        if ((topFirst ? span.tail : span.head) != sourceRow) {
            break;
        }
        finishOutputRow(nextOutputRow_);
        nextOutputRow_ += direction;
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
            out[k] += LanesPerPixel;
        }
    }
}

void RowReducer::addToSums(int reducedRow, int outputRow, std::uint32_t weight) {
    addWeighted(sumsOf(outputRow),
                reducedRows_.data() + static_cast<std::size_t>(reducedRow) * reducedLength_,
                reducedLength_, weight);
}

void RowReducer::finishOutputRow(int outputRow) {
    std::uint32_t* sums = sumsOf(outputRow);
    writeOpaquePixels(reinterpret_cast<QRgb*>(image_.scanLine(outputRow)), sums,
                      static_cast<std::size_t>(image_.width()));
    std::fill(sums, sums + reducedLength_, 0);
}

std::uint32_t* RowReducer::sumsOf(int outputRow) {
    return sums_.data() + static_cast<std::size_t>(outputRow % openRows_) * reducedLength_;
}

QImage RowReducer::takeImage() {
    if (!isComplete()) {
        throw std::logic_error("RowReducer: the source's rows have not all arrived");
    }
    return std::move(image_);
}

} // namespace host
