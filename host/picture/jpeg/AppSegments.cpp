#include "host/picture/jpeg/AppSegments.h"
#include "host/picture/UninitialisedArray.h"

#include "host/colour/ColourProfile.h"
#include "host/picture/jpeg/LibjpegHooks.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <new>

namespace host {

namespace {

constexpr std::size_t ExifBytes = 65536;
constexpr unsigned char ExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::size_t ExifSignatureSize = sizeof ExifSignature;

constexpr unsigned char IccSignature[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr std::size_t IccHeadSize = sizeof IccSignature + 2; // and the chunk's number and count

void needBytes(j_decompress_ptr cinfo) {
    if (cinfo->src->bytes_in_buffer == 0) {
        (*cinfo->src->fill_input_buffer)(cinfo);
    }
}

JOCTET nextByte(j_decompress_ptr cinfo) {
    needBytes(cinfo);
    --cinfo->src->bytes_in_buffer;
    return *cinfo->src->next_input_byte++;
}

// Reads the marker segment libjpeg has just met: its first `headSize` bytes into `head`; then,
// where `wantsRest(head)` says so once the head is whole, every further piece of it through
// `takeRest(bytes, count)`. What is not wanted is skipped.
template <class WantsRest, class TakeRest>
void readSegment(j_decompress_ptr cinfo, unsigned char* head, std::size_t headSize,
                 WantsRest wantsRest, TakeRest takeRest) {
    const JOCTET lengthBytes[2] = {nextByte(cinfo), nextByte(cinfo)};
    const unsigned length = qFromBigEndian<quint16>(lengthBytes);
    // The length counts its own two bytes.
    std::size_t remaining = length > 2 ? length - 2 : 0;
    std::size_t headRead = 0;
    bool wanted = false;
    while (remaining > 0) {
        needBytes(cinfo);
        const std::size_t take = std::min(remaining, cinfo->src->bytes_in_buffer);
        const JOCTET* bytes = cinfo->src->next_input_byte;
        std::size_t used = 0;
        if (headRead < headSize) {
            used = std::min(take, headSize - headRead);
            std::memcpy(head + headRead, bytes, used);
            headRead += used;
            wanted = headRead == headSize && wantsRest(head);
        }
        if (wanted && take > used) {
            takeRest(bytes + used, take - used);
        }
        cinfo->src->next_input_byte += take;
        cinfo->src->bytes_in_buffer -= take;
        remaining -= take;
    }
}

AppSegments& segmentsOf(j_decompress_ptr cinfo) {
    return LibjpegHooks::of(cinfo).segments();
}

} // namespace

AppSegments::AppSegments() : exif_(makeUninitialisedArray<unsigned char>(ExifBytes)) {}

void AppSegments::install(jpeg_decompress_struct& cinfo) {
    jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, readApp1);
    jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 2, readApp2);
}

std::optional<std::span<const unsigned char>> AppSegments::exif() const {
    if (!exifFound_) {
        return std::nullopt;
    }
    return std::span<const unsigned char>(exif_.get(), exifSize_);
}

std::optional<std::vector<unsigned char>> AppSegments::iccProfile() const {
    if (iccBroken_ || iccChunkCount_ == 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> profile;
    profile.reserve(iccBytes_);
    for (int number = 1; number <= iccChunkCount_; ++number) {
        const std::vector<unsigned char>& chunk = iccChunks_[static_cast<std::size_t>(number)];
        if (chunk.empty()) {
            return std::nullopt;
        }
        profile.insert(profile.end(), chunk.begin(), chunk.end());
    }
    return profile;
}

// Keeps the first EXIF block.
boolean AppSegments::readApp1(j_decompress_ptr cinfo) {
    AppSegments& s = segmentsOf(cinfo);
    unsigned char head[ExifSignatureSize];
    readSegment(
        cinfo, head, sizeof head,
        [&s](const unsigned char* signature) {
            if (s.exifFound_ || std::memcmp(signature, ExifSignature, ExifSignatureSize) != 0) {
                return false;
            }
            s.exifFound_ = true;
            return true;
        },
        [&s](const JOCTET* bytes, std::size_t count) {
            const std::size_t copy = std::min(count, ExifBytes - s.exifSize_);
            std::memcpy(s.exif_.get() + s.exifSize_, bytes, copy);
            s.exifSize_ += copy;
        });
    return TRUE;
}

// The chunk an APP2 segment with `head` (signature, number, count) is, empty so far; null when the
// segment is not one of an ICC profile. A chunk that does not fit the others breaks the profile.
std::vector<unsigned char>* AppSegments::iccChunkFor(const unsigned char* head) {
    if (std::memcmp(head, IccSignature, sizeof IccSignature) != 0) {
        return nullptr;
    }
    const int number = head[sizeof IccSignature];
    const int count = head[sizeof IccSignature + 1];
    if (number == 0 || number > count || (iccChunkCount_ != 0 && count != iccChunkCount_) ||
        !iccChunks_[static_cast<std::size_t>(number)].empty()) {
        iccBroken_ = true;
        return nullptr;
    }
    iccChunkCount_ = count;
    return &iccChunks_[static_cast<std::size_t>(number)];
}

// Keeps the ICC profile's chunks, up to a profile's size.
boolean AppSegments::readApp2(j_decompress_ptr cinfo) {
    AppSegments& s = segmentsOf(cinfo);
    unsigned char head[IccHeadSize];
    std::vector<unsigned char>* chunk = nullptr;
    readSegment(
        cinfo, head, sizeof head,
        [&s, &chunk](const unsigned char* chunkHead) {
            chunk = s.iccChunkFor(chunkHead);
            return chunk != nullptr;
        },
        [&s, &chunk](const JOCTET* bytes, std::size_t count) {
            if (s.iccBroken_ || s.iccBytes_ + count > ColourProfile::MaxIccBytes) {
                s.iccBroken_ = true;
                return;
            }
            // An exception must not pass through libjpeg's frames.
            try {
                chunk->insert(chunk->end(), bytes, bytes + count);
                s.iccBytes_ += count;
            } catch (const std::bad_alloc&) {
                s.iccBroken_ = true;
            }
        });
    return TRUE;
}

} // namespace host
