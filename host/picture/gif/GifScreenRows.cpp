#include "host/picture/gif/GifScreenRows.h"

#include "host/picture/PictureLimits.h"
#include "host/picture/StreamedPicture.h"
#include "host/picture/gif/GifCodes.h"
#include "host/picture/gif/GifScreen.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace host {

namespace {

// The frame's rows in the order the file stores them: top to bottom, or for an interlaced
// frame every eighth from the first, every eighth from the fifth, every fourth from the third and
// every second from the second.
struct Pass {
    int first;
    int step;

    // How many of the rows above `end` the pass holds.
    int rowsAbove(int end) const { return end > first ? (end - first + step - 1) / step : 0; }
};
constexpr Pass Straight[] = {{0, 1}};
constexpr Pass Interlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

// How the rows of an interlaced frame reach the picture: each where it goes as it comes; or,
// where that would keep more than the memory bound (sums for a very large draw size), in order,
// the rows that come before the ones above them kept until they are due.
enum class Placing { InOrder, AnyOrder, HeldUntilDue };

Placing placingFor(bool interlaced, const GifScreen& screen, QSize drawSize,
                   StreamedPicture::PixelFormat format) {
    if (!interlaced) {
        return Placing::InOrder;
    }
    return StreamedPicture::takesAnyOrder(screen.size, drawSize, format) ? Placing::AnyOrder
                                                                         : Placing::HeldUntilDue;
}

class ScreenRows {
  public:
    ScreenRows(const GifScreen& screen, bool interlaced, QSize drawSize)
        : screen_(screen), drawSize_(drawSize),
          format_(screen.transparent ? StreamedPicture::PixelFormat::Premultiplied
                                     : StreamedPicture::PixelFormat::Opaque),
          placing_(placingFor(interlaced, screen, drawSize, format_)),
          passes_(interlaced ? std::span<const Pass>(Interlaced) : std::span<const Pass>(Straight)),
          coveredFrom_(std::min(screen.frame.x(), screen.size.width())),
          coveredTo_(std::min(screen.frame.x() + screen.frame.width(), screen.size.width())),
          frameTop_(std::min(screen.frame.y(), screen.size.height())),
          shownRows_(coveredTo_ > coveredFrom_ ? std::min(screen.frame.y() + screen.frame.height(),
                                                          screen.size.height()) -
                                                     frameTop_
                                               : 0),
          indexes_(static_cast<std::size_t>(coveredTo_ - coveredFrom_)),
          row_(static_cast<std::size_t>(screen.size.width())) {
        if (placing_ == Placing::HeldUntilDue) {
            if (static_cast<long long>(shownRows_) * (coveredTo_ - coveredFrom_) >
                MaxPictureBytes) {
                throw PictureLoadError("GIF: the interlaced frame needs more memory than the "
                                       "loader holds for a picture");
            }
            held_.resize(static_cast<std::size_t>(shownRows_));
        }
    }

    Picture decode(GifCodes& codes, const ColourProfile& display) {
        decodeShownRows(codes);
        if (!picture_) {
            throw PictureLoadError("GIF: the file holds no whole row");
        }
        finish();
        return picture_->finish(ColourProfile::srgb(), display);
    }

  private:
    // A row kept until it is due: its indexes, or the one index it is all of.
    struct HeldRow {
        bool arrived = false;
        int sameIndex = -1;
        std::vector<uchar> indexes;
    };

    // Decodes the frame's rows that show, and skips the others at the cost of their codes, up
    // to the last stored row that shows or where the codes end. With no row that shows, only
    // the first is decoded, to tell a frame from one of which nothing is whole.
    void decodeShownRows(GifCodes& codes) {
        const auto width = static_cast<std::uint64_t>(screen_.frame.width());
        const int height = screen_.frame.height();
        if (shownRows_ == 0) {
            if (codes.decode(width, 0, 0, nullptr).whole) {
                picture();
            }
            return;
        }
        // The passes after the last one with a row that shows are not read.
        std::size_t lastShowing = 0;
        for (std::size_t p = 0; p < passes_.size(); ++p) {
            if (passes_[p].rowsAbove(shownRows_) > 0) {
                lastShowing = p;
            }
        }
        for (std::size_t p = 0; p <= lastShowing; ++p) {
            const Pass& pass = passes_[p];
            const int shown = pass.rowsAbove(shownRows_);
            for (int k = 0; k < shown; ++k) {
                const GifCodes::Pixels pixels =
                    codes.decode(width, 0, indexes_.size(), indexes_.data());
                if (!pixels.whole) {
                    addSameRows();
                    return;
                }
                arrived(pass, k, pixels.sameIndex);
                ++arrived_[p];
            }
            addSameRows();
            const int hidden = pass.rowsAbove(height) - shown;
            if (p < lastShowing &&
                !codes.decode(width * static_cast<unsigned>(hidden), 0, 0, nullptr).whole) {
                return;
            }
        }
    }

    // Row `k` of `pass` has come, of `sameIndex` (-1: of the indexes decoded).
    void arrived(const Pass& pass, int k, int sameIndex) {
        StreamedPicture& out = picture();
        if (placing_ == Placing::AnyOrder && k == 0) {
            out.placeRows(frameTop_ + pass.first, pass.step);
        }
        if (placing_ != Placing::HeldUntilDue) {
            addFrameRow(indexes_.data(), sameIndex);
            return;
        }
        const int row = pass.first + k * pass.step;
        HeldRow& held = held_[static_cast<std::size_t>(row)];
        held.arrived = true;
        held.sameIndex = sameIndex;
        if (sameIndex < 0) {
            held.indexes = indexes_;
        }
        addHeldRowsDue();
    }

    // The kept rows that are due now, in order.
    void addHeldRowsDue() {
        for (; due_ < shownRows_ && held_[static_cast<std::size_t>(due_)].arrived; ++due_) {
            HeldRow& held = held_[static_cast<std::size_t>(due_)];
            addFrameRow(held.indexes.data(), held.sameIndex);
            held.indexes = {};
        }
    }

    // A frame row, made straight into the picture's next row; a row of one index (`sameIndex`,
    // else -1) is held back while the rows after it are the same, so that a run of them costs
    // the reduced picture's rows.
    void addFrameRow(const uchar* indexes, int sameIndex) {
        if (sameIndex >= 0 && sameIndex == sameIndex_) {
            ++sameRows_;
            return;
        }
        addSameRows();
        if (sameIndex >= 0) {
            sameIndex_ = sameIndex;
            sameRows_ = 1;
            return;
        }
        StreamedPicture& out = picture();
        auto* const row = reinterpret_cast<QRgb*>(out.nextRows());
        std::fill(row, row + coveredFrom_, screen_.background);
        std::transform(indexes, indexes + indexes_.size(), row + coveredFrom_,
                       [this](uchar index) { return screen_.colours[index]; });
        std::fill(row + coveredTo_, row + screen_.size.width(), screen_.background);
        out.rowsWritten(1);
    }

    // The rows of one index held back.
    void addSameRows() {
        const int count = std::exchange(sameRows_, 0);
        const int index = std::exchange(sameIndex_, -1);
        if (count > 0) {
            addAround(screen_.colours[static_cast<std::size_t>(index)], count);
        }
    }

    // The frame's rows that show but did not come in mid grey, and the background below the
    // frame (and above it, rows placed anywhere).
    void finish() {
        addSameRows();
        StreamedPicture& out = picture();
        if (placing_ == Placing::InOrder) {
            addAround(MissingRowPixel, shownRows_ - arrived_[0]);
        } else if (placing_ == Placing::HeldUntilDue) {
            while (due_ < shownRows_) {
                int missing = due_;
                while (missing < shownRows_ && !held_[static_cast<std::size_t>(missing)].arrived) {
                    ++missing;
                }
                addAround(MissingRowPixel, missing - due_);
                due_ = missing;
                addHeldRowsDue();
            }
        } else {
            for (std::size_t p = 0; p < passes_.size(); ++p) {
                const Pass& pass = passes_[p];
                const int missing = pass.rowsAbove(shownRows_) - arrived_[p];
                if (missing > 0) {
                    out.placeRows(frameTop_ + pass.first + arrived_[p] * pass.step, pass.step);
                    addAround(MissingRowPixel, missing);
                }
            }
            out.placeRows(0, 1);
            addAround(screen_.background, frameTop_);
            out.placeRows(frameTop_ + shownRows_, 1);
        }
        addAround(screen_.background, out.rowsMissing());
    }

    // `count` rows of `inside` where the frame lies and the background elsewhere.
    void addAround(QRgb inside, int count) {
        addSameRows();
        if (count <= 0) {
            return;
        }
        std::fill(row_.begin(), row_.begin() + coveredFrom_, screen_.background);
        std::fill(row_.begin() + coveredFrom_, row_.begin() + coveredTo_, inside);
        std::fill(row_.begin() + coveredTo_, row_.end(), screen_.background);
        picture().addRepeatedRow(reinterpret_cast<const uchar*>(row_.data()), count);
    }

    // Made with the first whole row, so that a file of which nothing is whole costs nothing of
    // the picture; rows placed in order begin with the background above the frame.
    StreamedPicture& picture() {
        if (!picture_) {
            picture_.emplace(screen_.size, drawSize_,
                             placing_ == Placing::AnyOrder ? StreamedPicture::RowOrder::AnyOrder
                                                           : StreamedPicture::RowOrder::TopFirst,
                             format_);
            if (placing_ != Placing::AnyOrder) {
                addAround(screen_.background, frameTop_);
            }
        }
        return *picture_;
    }

    const GifScreen& screen_;
    QSize drawSize_;
    StreamedPicture::PixelFormat format_;
    Placing placing_;
    std::span<const Pass> passes_;
    // The columns of the screen the frame covers, the first row it covers and how many of its
    // rows show (none where no column does).
    int coveredFrom_, coveredTo_, frameTop_, shownRows_;
    // The rows of each pass that came.
    int arrived_[4] = {};
    // The rows just decoded that are all of one index, not yet added.
    int sameIndex_ = -1;
    int sameRows_ = 0;
    // HeldUntilDue: the frame's rows that show, and the next one to add.
    std::vector<HeldRow> held_;
    int due_ = 0;
    std::vector<uchar> indexes_;
    std::vector<QRgb> row_;
    std::optional<StreamedPicture> picture_;
};

} // namespace

Picture decodeScreenRows(const GifScreen& screen, bool interlaced, GifCodes& codes, QSize drawSize,
                         const ColourProfile& display) {
    return ScreenRows(screen, interlaced, drawSize).decode(codes, display);
}

} // namespace host
