#pragma once

#include <cstdint>
#include <span>

namespace host {

// Whether the profile's size field gives the length of `icc` and its tag table and every tag lie
// within those bytes. Hand-written because Little CMS takes the size field on trust and silently
// skips tags that point outside the bytes instead of refusing the profile.
bool iccLayoutIsSound(std::span<const std::uint8_t> icc);

} // namespace host
