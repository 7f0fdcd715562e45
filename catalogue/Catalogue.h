#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace catalogue {

// Capacity of the catalogue: at most this many pictures are recorded.
inline constexpr std::int16_t BildLimit = 1000;

// A fixed array of BildLimit slots counted from 1; there is no slot 0.
template <typename T>
class Slots {
  public:
    T& operator()(int slot) { return values_.at(index(slot)); }
    const T& operator()(int slot) const { return values_.at(index(slot)); }

  private:
    static std::size_t index(int slot) {
        if (slot < 1 || slot > BildLimit) {
            throw std::out_of_range("catalogue slot " + std::to_string(slot) + " outside 1.." +
                                    std::to_string(BildLimit));
        }
        return static_cast<std::size_t>(slot - 1);
    }
    std::array<T, BildLimit> values_{};
};

// The picture catalogue: the pictures of the program's folder with their time texts. Slot i of
// BildPath and slot i of BildTime always describe the same file; slots above BildCount are unused.
struct Catalogue {
    std::string BildFolder;
    Slots<std::string> BildPath;
    Slots<std::string> BildTime;
    std::int16_t BildCount = 0;
};

} // namespace catalogue
