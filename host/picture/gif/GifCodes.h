#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace host {

// The LZW codes of a GIF frame's data, decoded into palette indexes as giflib's DGifGetLine
// decodes them: the same code widths, table, clear and end codes, and the same pixels for every
// code a table holds. Only the pixels asked for are written; the others cost a step per code,
// whatever the length of its string, so the parts of a frame that do not show cost per code and
// not per pixel.
//
// Hand-written because giflib writes every pixel of a frame, however much of it lies outside
// the screen.
//
// The codes end where the data ends, at the end code, and at a code that the table does not hold
// yet (other than the one being made, which LZW allows); giflib then makes up pixels from a
// table it has not filled.
class GifCodes {
  public:
    // The frame's next data block, or an empty span once its data ends.
    using NextBlock = std::function<std::span<const uchar>()>;

    // `minCodeSize` is the frame's first data byte (0 to 8).
    GifCodes(int minCodeSize, NextBlock nextBlock);

    // What decode() made of the pixels asked for.
    struct Pixels {
        // False where the codes end before the pixels are whole.
        bool whole;
        // Where every pixel asked for is this one index, it is not written; else -1.
        int sameIndex;
    };

    // The next `count` pixels of the frame; of them, those from `from` to `to` (counted from the
    // first of the `count`) are written into `out`, one index a byte, unless they are all the
    // same: then they cost per code as well.
    Pixels decode(std::uint64_t count, std::uint64_t from, std::uint64_t to, uchar* out);

  private:
    // A string of the table: its last pixel, the code of the string without it, its length and
    // first pixel, and whether all its pixels are the same.
    struct Entry {
        std::uint16_t prefix;
        std::uint16_t length;
        std::uint8_t last;
        std::uint8_t first;
        bool uniform;
    };
    static constexpr int TableSize = 4096;
    static constexpr int LongestCode = 12;

    // The next code, widened as giflib widens it; -1 where the data ends.
    int readCode();
    // Starts the string of the next code that gives pixels; false where the codes end.
    bool nextString();
    void restart();
    // Writes the pixels at offsets `from` to `to` of the current string into `out`.
    void write(int from, int to, uchar* out) const;

    NextBlock nextBlock_;
    std::span<const uchar> block_;
    bool dataEnded_ = false;
    std::uint64_t bits_ = 0;
    int bitCount_ = 0;

    int minCodeSize_, clearCode_, endCode_;
    // giflib's count: one more than the next entry's code, moved on by every code read, and the
    // code width with the first code it cannot hold.
    int runningCode_ = 0, codeWidth_ = 0, widthLimit_ = 0;
    // The entries made since the last clear code end here.
    int tableEnd_ = 0;
    int lastCode_ = -1;
    std::array<Entry, TableSize> table_{};

    // The string being given out, and how many of its pixels are given.
    int current_ = 0;
    int given_ = 0;
    bool ended_ = false;
};

} // namespace host
