#pragma once

#include "tests/support/files/TempFolder.h"

#include <QColor>
#include <QPointF>
#include <QSize>

#include <functional>
#include <string>
#include <vector>

namespace hostile {

// The colour a shown picture has at a point given as shares of its width and height.
struct Sample {
    QPointF at;
    QColor colour;
};

// What the viewer makes of a folder entry.
struct Outcome {
    enum class Kind {
        Picture, // shown with its natural size and, where samples are given, its colours
        Placard, // listed, but shown as the placard
        Unlisted // not a picture file at all: the scan leaves it out
    };
    Kind kind = Kind::Placard;
    QSize natural;
    std::vector<Sample> samples;
    int tolerance = 0;
};

Outcome picture(QSize natural, std::vector<Sample> samples = {}, int tolerance = 0);
Outcome placard();
Outcome unlisted();

// One entry of the hostile folder: a file with `bytes`, or, where `make` is set, whatever `make`
// creates at the entry's path (a folder, a pipe, a link).
struct CorpusEntry {
    std::string label;
    std::string name;
    std::string bytes;
    std::function<void(const std::string& path)> make;
    Outcome expected;
};

// Every entry, each under a name of its own. Entries made by `make` come last.
std::vector<CorpusEntry> hostileCorpus();

// Creates `entry` in `folder`; returns its path.
std::string create(const testsupport::TempFolder& folder, const CorpusEntry& entry);

// The colours of the quarters of the standard test picture, and the samples that find them.
extern const QColor Red, Green, Blue, Ivory;
std::vector<Sample> quarters(QColor topLeft = Red, QColor topRight = Green,
                             QColor bottomLeft = Blue, QColor bottomRight = Ivory);

} // namespace hostile
