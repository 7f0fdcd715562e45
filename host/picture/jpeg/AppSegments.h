#pragma once

#include "host/picture/jpeg/Libjpeg.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace host {

// The marker segments kept of a file: its first EXIF block and its ICC profile. libjpeg's
// jpeg_save_markers would keep every APP1 and APP2 segment of a file in memory, however many it
// has; these keep only what is wanted, up to a bound, and skip the rest.
class AppSegments {
  public:
    AppSegments();

    // Makes `cinfo` hand its APP1 and APP2 segments to this; its client_data must be the
    // LibjpegHooks that point here.
    static void install(jpeg_decompress_struct& cinfo);

    // The first EXIF block (APP1 segment starting "Exif\0\0"), without the signature.
    std::optional<std::span<const unsigned char>> exif() const;

    // The embedded ICC profile, its chunks put together in their order; nothing when the file
    // has none, or its chunks are missing, repeated or disagree on their number.
    std::optional<std::vector<unsigned char>> iccProfile() const;

    // Whether the file holds ICC chunks that cannot make a profile.
    bool iccBroken() const { return iccBroken_; }

  private:
    static boolean readApp1(j_decompress_ptr cinfo);
    static boolean readApp2(j_decompress_ptr cinfo);
    std::vector<unsigned char>* iccChunkFor(const unsigned char* head);

    // Held in a fixed buffer: however many APP1 segments a file has, they cost no memory.
    bool exifFound_ = false;
    std::size_t exifSize_ = 0;
    std::unique_ptr<unsigned char[]> exif_;

    // The chunks of the profile (APP2 segments starting "ICC_PROFILE\0") at the number each gives
    // itself (1 to 255), kept only while they add up to no more than a profile may hold.
    std::array<std::vector<unsigned char>, 256> iccChunks_;
    int iccChunkCount_ = 0;
    std::size_t iccBytes_ = 0;
    bool iccBroken_ = false;
};

} // namespace host
