#include "tests/support/pictures/GifRuns.h"

#include "tests/support/pictures/LittleEndian.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr int TableSize = 4096;
constexpr int LongestCode = 12;

// Codes packed lowest bit first at the width a decoder reads them: it widens a code by a bit
// once the next entry of the table no longer fits, counting every code it reads, and starts
// again from the narrowest width at each clear code.
class CodeWriter {
  public:
    explicit CodeWriter(int minCodeSize)
        : minCodeSize_(minCodeSize), clear_(1 << minCodeSize), end_(clear_ + 1) {
        restart();
    }

    int clearCode() const { return clear_; }
    int endCode() const { return end_; }

    void put(int code) {
        pending_ |= static_cast<std::uint64_t>(code & ((1 << width_) - 1)) << pendingBits_;
        pendingBits_ += width_;
        while (pendingBits_ >= 8) {
            bytes_ += static_cast<char>(pending_ & 0xFF);
            pending_ >>= 8;
            pendingBits_ -= 8;
        }
        if (running_ < TableSize + 1 && ++running_ > limit_ && width_ < LongestCode) {
            limit_ <<= 1;
            ++width_;
        }
        if (code == clear_) {
            restart();
        }
    }

    // The codes' bytes, the last one filled up with zeros.
    std::string finish() {
        if (pendingBits_ > 0) {
            bytes_ += static_cast<char>(pending_ & 0xFF);
        }
        pendingBits_ = 0;
        return bytes_;
    }

  private:
    void restart() {
        running_ = end_ + 1;
        width_ = minCodeSize_ + 1;
        limit_ = 1 << width_;
    }

    int minCodeSize_, clear_, end_;
    int running_ = 0, width_ = 0, limit_ = 0;
    std::uint64_t pending_ = 0;
    int pendingBits_ = 0;
    std::string bytes_;
};

// Codes for runs of one index. Since the last clear code every entry of the table is a string of
// the current index, so a run takes the longest entry that fits, or one a pixel longer than the
// longest (the entry the code itself defines), and a new index clears the table.
class RunCoder {
  public:
    explicit RunCoder(int minCodeSize) : codes_(minCodeSize) {}

    void add(int index, long long length) {
        while (length > 0) {
            if (index != index_ || definedEnd_ == TableSize) {
                startString(index);
            }
            int code = 0;
            int codeLength = 0;
            if (lastLength_ == longest_ && lastLength_ > 0 && length > longest_) {
                code = definedEnd_;
                codeLength = longest_ + 1;
            } else {
                codeLength = static_cast<int>(std::min<long long>(length, longest_));
                code = codeOfLength_[static_cast<std::size_t>(codeLength)];
            }
            codes_.put(code);
            if (lastLength_ > 0) {
                define(lastLength_ + 1);
            }
            lastLength_ = codeLength;
            length -= codeLength;
        }
    }

    std::string finish() {
        codes_.put(codes_.endCode());
        return codes_.finish();
    }

  private:
    void startString(int index) {
        codes_.put(codes_.clearCode());
        index_ = index;
        definedEnd_ = codes_.endCode() + 1;
        lastLength_ = 0;
        longest_ = 1;
        codeOfLength_.assign(TableSize + 1, -1);
        codeOfLength_[1] = index;
    }

    void define(int length) {
        if (codeOfLength_[static_cast<std::size_t>(length)] < 0) {
            codeOfLength_[static_cast<std::size_t>(length)] = definedEnd_;
        }
        longest_ = std::max(longest_, length);
        ++definedEnd_;
    }

    CodeWriter codes_;
    int index_ = -1;
    int definedEnd_ = 0;
    int lastLength_ = 0;
    int longest_ = 0;
    std::vector<int> codeOfLength_;
};

} // namespace

std::vector<int> gifStoredRowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(std::max(height, 0)));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            order.push_back(y);
        }
        return order;
    }
    for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = first; y < height; y += step) {
            order.push_back(y);
        }
    }
    return order;
}

namespace {

// The file around a frame's coded data: screen, global palette, graphic control block, frame
// descriptor, the code size, the data in blocks of up to 255 bytes, and the trailer.
std::string gifFile(const GifRunsPicture& picture, int minCodeSize, const std::string& data) {
    if (picture.palette.empty() || picture.palette.size() > 256) {
        throw std::invalid_argument("a GIF palette has 1 to 256 colours");
    }
    int sizeBits = 1;
    while ((std::size_t{1} << sizeBits) < picture.palette.size()) {
        ++sizeBits;
    }
    std::string out = "GIF89a";
    appendLittle16(out, static_cast<unsigned>(picture.screen.width()));
    appendLittle16(out, static_cast<unsigned>(picture.screen.height()));
    out += static_cast<char>(0xF0 | (sizeBits - 1)); // a global map, eight bits a colour
    out += '\0';                                     // background: entry 0
    out += '\0';
    for (std::size_t i = 0; i < (std::size_t{1} << sizeBits); ++i) {
        const QRgb colour = i < picture.palette.size() ? picture.palette[i] : 0;
        out += static_cast<char>(qRed(colour));
        out += static_cast<char>(qGreen(colour));
        out += static_cast<char>(qBlue(colour));
    }
    if (picture.transparentIndex >= 0) {
        out += "\x21\xF9\x04\x01";
        appendLittle16(out, 0);
        out += static_cast<char>(picture.transparentIndex);
        out += '\0';
    }
    out += ',';
    appendLittle16(out, static_cast<unsigned>(picture.frame.x()));
    appendLittle16(out, static_cast<unsigned>(picture.frame.y()));
    appendLittle16(out, static_cast<unsigned>(picture.frame.width()));
    appendLittle16(out, static_cast<unsigned>(picture.frame.height()));
    out += static_cast<char>(picture.interlaced ? 0x40 : 0);
    out += static_cast<char>(minCodeSize);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t block = std::min<std::size_t>(255, data.size() - at);
        out += static_cast<char>(block);
        out.append(data, at, block);
    }
    out += '\0';
    out += ';';
    return out;
}

} // namespace

std::string encodeGifRuns(const GifRunsPicture& picture) {
    int sizeBits = 1;
    while ((std::size_t{1} << sizeBits) < picture.palette.size()) {
        ++sizeBits;
    }
    const int minCodeSize = std::max(2, sizeBits);
    RunCoder coder(minCodeSize);
    for (const int y : gifStoredRowOrder(picture.frame.height(), picture.interlaced)) {
        long long width = 0;
        for (const Run& run : picture.runsOf(y)) {
            coder.add(run.index, run.length);
            width += run.length;
        }
        if (width != picture.frame.width()) {
            throw std::invalid_argument("the runs of a row must add up to the frame's width");
        }
    }
    return gifFile(picture, minCodeSize, coder.finish());
}

std::string gifOfCodes(QSize frame, int minCodeSize, const std::vector<int>& codes) {
    CodeWriter writer(minCodeSize);
    for (const int code : codes) {
        writer.put(code);
    }
    std::vector<QRgb> palette;
    for (int i = 0; i < (1 << std::max(1, minCodeSize)); ++i) {
        palette.push_back(qRgb(i * 37 % 256, i * 91 % 256, i * 53 % 256));
    }
    const GifRunsPicture picture{
        .screen = frame, .frame = QRect(QPoint(0, 0), frame), .palette = palette, .runsOf = {}};
    return gifFile(picture, minCodeSize, writer.finish());
}

} // namespace testsupport
