#pragma once

#include "host/picture/jpeg/Libjpeg.h"

namespace host {

// Where the entropy-coded data of a file ended before its picture did, and how: the one record
// of it, for every coding, written by reached() alone.
class DataEnd {
  public:
    enum class How {
        // The file ended: it is cut off.
        FileEnd,
        // An end-of-image marker stood where data should be.
        ImageEnd,
        // Another marker did: a restart marker that is not the one due, a table, a scan header.
        // Later scans of the file are still read.
        Marker,
        // The coding went wrong (a bad arithmetic code): nothing more of the scan is decoded.
        // Later scans are still read.
        Broken,
        // The decoder went on to give blocks that its data cannot hold: it was making them up.
        MadeUp,
    };

    // The data ended in iMCU row `row` of scan `scan` (from 1). Only the first end counts.
    void reached(How how, JDIMENSION row, int scan) {
        if (ended_) {
            return;
        }
        ended_ = true;
        how_ = how;
        row_ = row;
        scan_ = scan;
    }

    bool ended() const { return ended_; }
    JDIMENSION row() const { return row_; }
    int scan() const { return scan_; }
    // Whether nothing of the file after the end is decoded: at its end, at an end-of-image marker,
    // or where blocks were made up.
    bool endsTheFile() const { return ended_ && how_ != How::Marker && how_ != How::Broken; }

  private:
    bool ended_ = false;
    How how_ = How::FileEnd;
    JDIMENSION row_ = 0;
    int scan_ = 0;
};

} // namespace host
