#include "host/colour/TransformCache.h"

#include <QByteArray>

#include <algorithm>
#include <deque>
#include <iterator>
#include <mutex>

namespace host {

namespace {

// A viewer meets one display profile and a handful of picture profiles at a time.
constexpr std::size_t MaxKept = 8;

struct Kept {
    QByteArray source;
    QByteArray target;
    // Null when the pair could not be linked, so that it is not tried again at every display.
    std::shared_ptr<const ColourTransform> transform;
};

// Most recently used first.
class KeptTransforms {
  public:
    std::shared_ptr<const ColourTransform> get(const ColourProfile& source,
                                               const ColourProfile& target) {
        const std::lock_guard lock(mutex_);
        const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& kept) {
            return kept.source == source.fingerprint() && kept.target == target.fingerprint();
        });
        if (found != kept_.end()) {
            std::rotate(kept_.begin(), found, std::next(found));
            return kept_.front().transform;
        }
        // Built under the lock, so that two threads asking for the same pair build it once.
        Kept built{source.fingerprint(), target.fingerprint(),
                   ColourTransform::build(source, target)};
        kept_.push_front(built);
        if (kept_.size() > MaxKept) {
            kept_.pop_back();
        }
        return built.transform;
    }

  private:
    std::mutex mutex_;
    std::deque<Kept> kept_;
};

} // namespace

std::shared_ptr<const ColourTransform> transformBetween(const ColourProfile& source,
                                                        const ColourProfile& target) {
    if (source == target) {
        return nullptr;
    }
    static KeptTransforms kept;
    return kept.get(source, target);
}

} // namespace host
