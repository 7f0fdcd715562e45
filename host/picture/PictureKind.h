#pragma once

namespace host {

// The picture formats the viewer decodes, told apart by the first bytes of a file.
enum class PictureKind { Unknown, Jpeg, Bmp, Gif };

// The kind of the file open at `fd`, from its first bytes (read without moving the file offset).
// Throws PictureLoadError when the file cannot be read.
PictureKind sniffPictureKind(int fd);

// The kind that `size` leading bytes of a file announce.
PictureKind pictureKindOf(const unsigned char* bytes, long size);

} // namespace host
