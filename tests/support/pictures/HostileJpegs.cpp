#include "tests/support/pictures/HostileJpegs.h"

#include "tests/support/pictures/JpegBytes.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr unsigned LargestSide = 65500;

QImage small() {
    return photoLikeImage(48, 48, 20, 7);
}

// Two rows of blocks across the largest width, in steps of a few colours: cheap to store, so that
// a file of a few kilobytes holds its first rows of blocks whole.
QImage strip() {
    QImage image(LargestSide, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[x] = qRgb(100 + x / 8 % 3 * 20, 50, 200 - x / 80 % 5 * 10);
        }
    }
    return image;
}

} // namespace

std::string arithmeticClaim(JpegOptions::Colour colour, JpegOptions::Sampling sampling) {
    const std::string whole =
        encodeJpeg(strip(), {.arithmetic = true, .colour = colour, .sampling = sampling});
    return withFrameSize(whole, LargestSide, LargestSide);
}

std::string arithmeticProgressiveStripClaim() {
    const std::string whole = encodeJpeg(strip(), {.progressive = true, .arithmetic = true});
    return withFrameSize(whole, LargestSide, 20000);
}

std::string arithmeticZerosClaim() {
    const std::string claim =
        arithmeticClaim(JpegOptions::Colour::Rgb, JpegOptions::Sampling::S444);
    const std::size_t end = claim.rfind("\xFF\xD9");
    return claim.substr(0, end) + std::string(10000, '\0') + claim.substr(end);
}

std::string restartMarkerClaim() {
    const std::string whole = encodeJpeg(small());
    // Half-way through the data, where no 0xFF stands before it to make it part of another
    // marker.
    std::size_t at = firstScanDataOffset(whole) + (whole.size() - firstScanDataOffset(whole)) / 2;
    while (static_cast<unsigned char>(whole.at(at - 1)) == 0xFF) {
        ++at;
    }
    return withFrameSize(whole.substr(0, at) + "\xFF\xD0" + whole.substr(at), 65000, 65000);
}

std::string emptyRestartIntervalsClaim() {
    // One block a row of blocks at 8 by 8 grey: 8188 rows of 8188 blocks, 1024 intervals.
    const std::string grey = encodeJpeg(small(), {.colour = JpegOptions::Colour::Gray});
    const std::string interval = std::string("\xFF\xFF", 2);
    std::string restarts;
    for (int k = 0; k < 1024; ++k) {
        restarts += '\xFF';
        restarts += static_cast<char>(0xD0 + k % 8);
    }
    return withFrameSize(
        withFirstScanData(withSegmentBeforeFirstScan(grey, 0xDD, interval), restarts), LargestSide,
        LargestSide);
}

std::string scanBomb(int scans, bool arithmetic) {
    const std::string whole = encodeJpeg(
        photoLikeImage(16, 16, 20, 3),
        {.progressive = true, .arithmetic = arithmetic, .colour = JpegOptions::Colour::Gray});
    int present = 0;
    for (const JpegMarker& marker : jpegMarkers(whole)) {
        present += marker.code == 0xDA ? 1 : 0;
    }
    if (scans < present) {
        throw std::invalid_argument("a scan bomb has at least the scans of its picture");
    }
    return withFrameSize(withLastScanRepeated(whole, scans - present), 11000, 11000);
}

std::string flatRepeatedRefinement(QSize size, bool arithmetic, int repeats,
                                   std::size_t commentBytes) {
    const JpegOptions options{
        .progressive = true, .arithmetic = arithmetic, .colour = JpegOptions::Colour::Gray};
    const auto flatGrey = [&options](QSize encoded) {
        return encodeJpegRows(
            encoded,
            [&encoded](int, uchar* rgb) {
                std::fill(rgb, rgb + 3 * static_cast<std::size_t>(encoded.width()), uchar{128});
            },
            options);
    };
    const std::string flat =
        arithmetic ? withFrameSize(flatGrey({16, 16}), static_cast<unsigned>(size.width()),
                                   static_cast<unsigned>(size.height()))
                   : flatGrey(size);
    const std::string comment =
        commentBytes == 0 ? std::string() : jpegSegment(0xFE, std::string(commentBytes, 'c'));
    return withLastScanRepeated(flat, repeats, comment);
}

std::string cmykClaimWithProfile(const std::string& icc) {
    const std::string whole =
        encodeJpeg(strip(), {.colour = JpegOptions::Colour::Ycck, .iccProfile = icc});
    return withFrameSize(whole, LargestSide, LargestSide);
}

} // namespace testsupport
