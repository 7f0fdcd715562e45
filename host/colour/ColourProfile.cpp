/*
 * Admits ICC bytes as a profile and keeps them with what is needed to compare them. fromIcc()
 * tests size and layout before Little CMS sees the bytes, then the model, then a trial link, and
 * copies and hashes only what passed. The Little CMS handle is closed on return; copies of a
 * profile share one constant Data.
 */
#include "host/colour/ColourProfile.h"

#include "host/colour/IccLayout.h"
#include "host/colour/Lcms.h"

#include <QCryptographicHash>

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace host {

struct ColourProfile::Data {
    std::vector<std::uint8_t> icc;
    QByteArray fingerprint;
    // All zero when the header sets no profile ID.
    std::array<std::uint8_t, 16> id{};
    Model model = Model::Rgb;

    bool hasId() const {
        return std::any_of(id.begin(), id.end(), [](std::uint8_t byte) { return byte != 0; });
    }
};

ColourProfile::ColourProfile(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

std::optional<ColourProfile> ColourProfile::fromIcc(std::span<const std::uint8_t> icc) noexcept {
    try {
        if (icc.size() > MaxIccBytes || !iccLayoutIsSound(icc)) {
            return std::nullopt;
        }
        const lcms::Profile profile = lcms::openProfile(icc);
        if (!profile) {
            return std::nullopt;
        }
        const std::optional<Model> model = lcms::deviceModel(profile.get());
        if (!model) {
            return std::nullopt;
        }
        if (!lcms::convertsFrom(profile.get(), *model)) {
            return std::nullopt;
        }
        auto data = std::make_shared<Data>();
        data->icc.assign(icc.begin(), icc.end());
        data->fingerprint =
            QCryptographicHash::hash(QByteArrayView(icc.data(), static_cast<qsizetype>(icc.size())),
                                     QCryptographicHash::Sha256);
        cmsGetHeaderProfileID(profile.get(), data->id.data());
        data->model = *model;
        return ColourProfile(std::move(data));
    } catch (const std::bad_alloc&) {
        // Running out of memory counts as a refusal, since an exception leaving a noexcept
        // function would end the program.
        return std::nullopt;
    }
}

ColourProfile::Model ColourProfile::model() const {
    return data_->model;
}

// The span points into the shared Data, so it is valid only while some copy of this profile lives.
std::span<const std::uint8_t> ColourProfile::icc() const {
    return data_->icc;
}

const QByteArray& ColourProfile::fingerprint() const {
    return data_->fingerprint;
}

bool operator==(const ColourProfile& a, const ColourProfile& b) {
    // Without the hasId() tests, two profiles that set no ID would compare equal whatever their
    // bytes. When only one sets an ID, the fingerprints decide.
    if (a.data_->hasId() && b.data_->hasId()) {
        return a.data_->id == b.data_->id;
    }
    return a.data_->fingerprint == b.data_->fingerprint;
}

} // namespace host
