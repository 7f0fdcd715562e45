#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace host {

// An array of `count` plain values left uninitialised, for buffers whose first use writes them:
// what std::make_unique_for_overwrite gives, which gcc 10's library (the portable build) lacks.
template <typename T>
std::unique_ptr<T[]> makeUninitialisedArray(std::size_t count) {
    static_assert(std::is_trivially_default_constructible_v<T>);
    // NOLINTNEXTLINE(modernize-make-unique): make_unique would zero the whole buffer first.
    return std::unique_ptr<T[]>(new T[count]);
}

} // namespace host
