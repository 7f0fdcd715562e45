#pragma once

#include <QSize>

namespace host {

// The most memory a single picture's pixels may take, decoded or scaled: a file can never make
// the viewer allocate more than this for one image (4 bytes per pixel).
inline constexpr int MaxPictureMebibytes = 256;
inline constexpr long long MaxPictureBytes = static_cast<long long>(MaxPictureMebibytes) << 20;

// Whether an image of `size` at 4 bytes per pixel stays within MaxPictureBytes.
inline bool fitsPictureLimit(QSize size) {
    // Counted in pixels, so that no two ints can overflow the product.
    return size.width() > 0 && size.height() > 0 &&
           static_cast<long long>(size.width()) * size.height() <= MaxPictureBytes / 4;
}

} // namespace host
