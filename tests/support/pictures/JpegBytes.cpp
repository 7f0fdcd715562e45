#include "tests/support/pictures/JpegBytes.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {

namespace {

unsigned byteAt(const std::string& bytes, std::size_t at) {
    if (at >= bytes.size()) {
        throw std::out_of_range("JPEG ends inside a segment");
    }
    return static_cast<unsigned char>(bytes[at]);
}

unsigned segmentLength(const std::string& bytes, std::size_t marker) {
    return byteAt(bytes, marker + 2) << 8 | byteAt(bytes, marker + 3);
}

// The offset of the first marker `code` among the header segments.
std::size_t findHeaderMarker(const std::string& jpeg, bool (*wanted)(unsigned code)) {
    std::size_t at = 2;
    while (byteAt(jpeg, at) == 0xFF) {
        const unsigned code = byteAt(jpeg, at + 1);
        if (wanted(code)) {
            return at;
        }
        // The data after a scan header is not made of segments, so the hop must end here; `wanted`
        // is asked first, which lets a search for 0xDA itself succeed.
        if (code == 0xDA) {
            break;
        }
        // The length counts its own two bytes but not the marker's: a segment at 20 with length 16
        // is followed by one at 20 + 2 + 16 = 38.
        at += 2 + segmentLength(jpeg, at);
    }
    throw std::invalid_argument("marker not found in the JPEG header");
}

void put16(std::string& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<char>(value >> 8 & 0xFF);
    bytes[at + 1] = static_cast<char>(value & 0xFF);
}

// Where the entropy-coded data that starts at `at` ends: at the first 0xFF that is neither
// stuffing (0xFF 0x00), a fill byte nor the start of a restart marker.
std::size_t entropyDataEnd(const std::string& jpeg, std::size_t at) {
    for (; at + 1 < jpeg.size(); ++at) {
        if (byteAt(jpeg, at) != 0xFF) {
            continue;
        }
        const unsigned next = byteAt(jpeg, at + 1);
        if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7)) {
            return at;
        }
    }
    return jpeg.size();
}

// The offsets of the scan headers' markers, in order.
std::vector<std::size_t> scanHeaders(const std::string& jpeg) {
    std::vector<std::size_t> offsets;
    for (const JpegMarker& marker : jpegMarkers(jpeg)) {
        if (marker.code == 0xDA) {
            offsets.push_back(marker.begin);
        }
    }
    return offsets;
}

} // namespace

std::string jpegSegment(unsigned char marker, const std::string& payload) {
    std::string bytes = "\xFF";
    bytes += static_cast<char>(marker);
    bytes += "..";
    put16(bytes, 2, static_cast<unsigned>(payload.size() + 2));
    return bytes + payload;
}

std::vector<JpegMarker> jpegMarkers(const std::string& jpeg) {
    std::vector<JpegMarker> markers;
    std::size_t at = 0;
    while (at + 1 < jpeg.size()) {
        // In a run of 0xFF fill bytes only the last one begins the marker.
        if (byteAt(jpeg, at) != 0xFF || byteAt(jpeg, at + 1) == 0xFF) {
            ++at;
            continue;
        }
        const unsigned code = byteAt(jpeg, at + 1);
        const bool standalone =
            code == 0xD8 || code == 0xD9 || code == 0x01 || (code >= 0xD0 && code <= 0xD7);
        // A marker too close to the end to hold a length counts as two bytes, and a length that
        // points past the end is cut to the file's size, so truncated files are listed rather than
        // refused.
        const std::size_t end = standalone || at + 3 >= jpeg.size()
                                    ? at + 2
                                    : std::min(jpeg.size(), at + 2 + segmentLength(jpeg, at));
        const std::size_t dataEnd = code == 0xDA ? entropyDataEnd(jpeg, end) : end;
        markers.push_back({code, at, end, dataEnd});
        if (code == 0xD9) {
            break;
        }
        at = dataEnd;
    }
    return markers;
}

std::size_t firstScanDataOffset(const std::string& jpeg) {
    const std::size_t scan = findHeaderMarker(jpeg, [](unsigned code) { return code == 0xDA; });
    return scan + 2 + segmentLength(jpeg, scan);
}

std::string withFrameSize(std::string jpeg, unsigned width, unsigned height) {
    // SOF0 to SOF15, leaving out DHT (C4), JPG (C8) and DAC (CC).
    const std::size_t frame = findHeaderMarker(jpeg, [](unsigned code) {
        return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    });
    // Marker, length and the one-byte sample precision fill the first five bytes; the format puts
    // height before width.
    put16(jpeg, frame + 5, height);
    put16(jpeg, frame + 7, width);
    return jpeg;
}

std::string withLastScanRepeated(const std::string& jpeg, int extra, const std::string& before) {
    // 0xFF 0xDA cannot occur inside entropy-coded data, where 0xFF is always stuffed or a restart.
    const std::size_t lastScan = jpeg.rfind("\xFF\xDA");
    const std::size_t end = jpeg.rfind("\xFF\xD9");
    if (lastScan == std::string::npos || end == std::string::npos || end < lastScan) {
        throw std::invalid_argument("no scan to repeat");
    }
    const std::string scan = jpeg.substr(lastScan, end - lastScan);
    std::string out = jpeg.substr(0, end);
    for (int i = 0; i < extra; ++i) {
        out += before;
        out += scan;
    }
    return out + "\xFF\xD9";
}

std::string withSegmentBeforeFirstScan(const std::string& jpeg, unsigned char marker,
                                       const std::string& payload) {
    const std::size_t scan = findHeaderMarker(jpeg, [](unsigned code) { return code == 0xDA; });
    return jpeg.substr(0, scan) + jpegSegment(marker, payload) + jpeg.substr(scan);
}

std::string withFirstScanData(const std::string& jpeg, const std::string& data) {
    const std::size_t begin = firstScanDataOffset(jpeg);
    // The old data's end is sought in the original bytes, so whatever follows the first scan is
    // kept.
    return jpeg.substr(0, begin) + data + jpeg.substr(entropyDataEnd(jpeg, begin));
}

std::string withSegmentFirst(const std::string& jpeg, unsigned char marker,
                             const std::string& payload) {
    return jpeg.substr(0, 2) + jpegSegment(marker, payload) + jpeg.substr(2);
}

std::string withBeforeScan(const std::string& jpeg, std::size_t scan, const std::string& bytes) {
    const std::size_t at = scanHeaders(jpeg).at(scan);
    return jpeg.substr(0, at) + bytes + jpeg.substr(at);
}

std::string withBeforeEachScan(const std::string& jpeg, const std::string& bytes) {
    std::string out;
    std::size_t from = 0;
    for (const std::size_t at : scanHeaders(jpeg)) {
        out += jpeg.substr(from, at - from);
        out += bytes;
        from = at;
    }
    return out + jpeg.substr(from);
}

std::string withOnlyScan(const std::string& jpeg, std::size_t scan) {
    std::string out = jpeg.substr(0, 2);
    std::size_t found = 0;
    for (const JpegMarker& marker : jpegMarkers(jpeg)) {
        const bool otherScan = marker.code == 0xDA && found++ != scan;
        if (marker.code != 0xD8 && !otherScan) {
            out += jpeg.substr(marker.begin, marker.dataEnd - marker.begin);
        }
    }
    return out;
}

std::string withoutEndMarker(const std::string& jpeg) {
    const std::size_t end = jpeg.rfind("\xFF\xD9");
    if (end == std::string::npos) {
        throw std::invalid_argument("no end-of-image marker");
    }
    return jpeg.substr(0, end) + jpeg.substr(end + 2);
}

} // namespace testsupport
