#include "host/picture/gif/GifCodes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace host {

GifCodes::GifCodes(int minCodeSize, NextBlock nextBlock)
    : nextBlock_(std::move(nextBlock)), minCodeSize_(minCodeSize), clearCode_(1 << minCodeSize),
      endCode_(clearCode_ + 1) {
    if (minCodeSize < 0 || minCodeSize > 8) {
        throw std::invalid_argument("GifCodes: a code size of 0 to 8 bits");
    }
    for (int index = 0; index < clearCode_; ++index) {
        const auto pixel = static_cast<std::uint8_t>(index);
        table_[static_cast<std::size_t>(index)] = {0, 1, pixel, pixel, true};
    }
    restart();
    // No string under way: the first pixel asked for reads the first code.
    given_ = 1;
}

void GifCodes::restart() {
    runningCode_ = endCode_ + 1;
    codeWidth_ = minCodeSize_ + 1;
    widthLimit_ = 1 << codeWidth_;
    tableEnd_ = endCode_ + 1;
    lastCode_ = -1;
}

int GifCodes::readCode() {
    while (bitCount_ < codeWidth_) {
        if (block_.empty()) {
            block_ = dataEnded_ ? std::span<const uchar>() : nextBlock_();
            if (block_.empty()) {
                dataEnded_ = true;
                return -1;
            }
        }
        bits_ |= static_cast<std::uint64_t>(block_.front()) << bitCount_;
        block_ = block_.subspan(1);
        bitCount_ += 8;
    }
    const auto code = static_cast<int>(bits_ & ((1u << codeWidth_) - 1));
    bits_ >>= codeWidth_;
    bitCount_ -= codeWidth_;
    // As giflib counts: every code read moves the count on, and the width grows once the count
    // passes what it holds.
    if (runningCode_ < TableSize + 1) {
        ++runningCode_;
        if (runningCode_ > widthLimit_ && codeWidth_ < LongestCode) {
            widthLimit_ <<= 1;
            ++codeWidth_;
        }
    }
    return code;
}

bool GifCodes::nextString() {
    while (!ended_) {
        const int code = readCode();
        if (code == clearCode_) {
            restart();
            continue;
        }
        // The string being made (the last one and its own first pixel) is the only one beyond
        // the table that a code may name.
        const bool making = code == tableEnd_ && lastCode_ >= 0;
        if (code < 0 || code == endCode_ || (code > clearCode_ && code >= tableEnd_ && !making)) {
            ended_ = true;
            return false;
        }
        if (lastCode_ >= 0 && tableEnd_ < TableSize) {
            const Entry& last = table_[static_cast<std::size_t>(lastCode_)];
            const std::uint8_t pixel =
                making ? last.first : table_[static_cast<std::size_t>(code)].first;
            table_[static_cast<std::size_t>(tableEnd_)] = {
                static_cast<std::uint16_t>(lastCode_), static_cast<std::uint16_t>(last.length + 1),
                pixel, last.first, last.uniform && pixel == last.first};
            ++tableEnd_;
        }
        lastCode_ = code;
        current_ = code;
        given_ = 0;
        return true;
    }
    return false;
}

void GifCodes::write(int from, int to, uchar* out) const {
    const Entry& string = table_[static_cast<std::size_t>(current_)];
    if (string.uniform) {
        std::memset(out, string.first, static_cast<std::size_t>(to - from));
        return;
    }
    // A string is held from its end: the walk down its prefixes passes the pixels after `to`
    // first.
    int code = current_;
    for (int at = string.length - 1; at >= to; --at) {
        code = table_[static_cast<std::size_t>(code)].prefix;
    }
    for (int at = to - 1; at >= from; --at) {
        const Entry& entry = table_[static_cast<std::size_t>(code)];
        out[at - from] = entry.last;
        code = entry.prefix;
    }
}

GifCodes::Pixels GifCodes::decode(std::uint64_t count, std::uint64_t from, std::uint64_t to,
                                  uchar* out) {
    // While every pixel shown so far is of one index, none is written; the first string that
    // differs writes them all.
    constexpr int NoneShown = -2;
    constexpr int Written = -1;
    int same = NoneShown;
    for (std::uint64_t at = 0; at < count;) {
        if (given_ == table_[static_cast<std::size_t>(current_)].length && !nextString()) {
            return {false, Written};
        }
        const Entry& string = table_[static_cast<std::size_t>(current_)];
        const auto part =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(string.length - given_), count - at);
        const std::uint64_t shownFrom = std::max(at, from);
        const std::uint64_t shownTo = std::min(at + part, to);
        if (shownFrom < shownTo) {
            if (string.uniform && (same == NoneShown || same == string.first)) {
                same = string.first;
            } else {
                if (same >= 0) {
                    std::memset(out, same, static_cast<std::size_t>(shownFrom - from));
                }
                same = Written;
                write(given_ + static_cast<int>(shownFrom - at),
                      given_ + static_cast<int>(shownTo - at), out + (shownFrom - from));
            }
        }
        given_ += static_cast<int>(part);
        at += part;
    }
    return {true, same >= 0 ? same : Written};
}

} // namespace host
