#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace host {

// An ICC colour profile that Little CMS can convert colours from: an RGB, Gray or CMYK device
// profile. Holds only the profile's bytes, so copies are cheap and it may be shared between
// threads; transforms are built from it when needed (see TransformCache.h).
class ColourProfile {
  public:
    // The colour model of the pixels the profile describes.
    enum class Model { Rgb, Gray, Cmyk };

    // Larger profiles are refused: real ones hold a few kilobytes, the largest lookup tables a few
    // hundred.
    static constexpr std::size_t MaxIccBytes = std::size_t{4} << 20;

    // The profile in `icc`, or nothing when the bytes are truncated, larger than MaxIccBytes,
    // inconsistent (size field, tag table), refused by Little CMS, not an RGB, Gray or CMYK device
    // profile, or unusable as the source of a transform. Never throws.
    static std::optional<ColourProfile> fromIcc(std::span<const std::uint8_t> icc) noexcept;

    // Built-in profiles, made with Little CMS's builders.
    static const ColourProfile& srgb();
    // D65 white, primaries R 0.64,0.33 G 0.21,0.71 B 0.15,0.06, gamma 563/256.
    static const ColourProfile& adobeRgb1998();

    Model model() const;
    std::span<const std::uint8_t> icc() const;

    // SHA-256 of the bytes: the same fingerprint means the same bytes.
    const QByteArray& fingerprint() const;

    // Equal when known to describe the same colours: the same bytes, or the same profile ID in
    // both headers where both set one.
    friend bool operator==(const ColourProfile& a, const ColourProfile& b);

  private:
    struct Data;
    explicit ColourProfile(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> data_;
};

} // namespace host
