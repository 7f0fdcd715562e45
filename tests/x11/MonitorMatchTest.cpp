// Which of the X server's monitors shows a Qt screen.
#include "host/x11/MonitorMatch.h"

#include "tests/support/colour/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::string name;
    std::vector<QRect> monitors;
    QRect screen;
    int expected;
};

class MonitorMatch : public testing::TestWithParam<Case> {};

TEST_P(MonitorMatch, FindsTheScreensMonitor) {
    EXPECT_EQ(host::monitorIndexFor(GetParam().monitors, GetParam().screen), GetParam().expected);
}

const QRect Left(0, 0, 1920, 1080);
const QRect Right(1920, 0, 2560, 1440);

INSTANTIATE_TEST_SUITE_P(
    Layouts, MonitorMatch,
    testing::Values(
        Case{"Single", {Left}, Left, 0},
        // Xinerama order is the server's, not Qt's (which puts the primary screen first).
        Case{"SecondOfTwo", {Left, Right}, Right, 1}, Case{"FirstOfTwo", {Right, Left}, Right, 0},
        // A mirror of another size starts at the same corner; the exact rectangle wins.
        Case{"ExactBeatsMirror", {QRect(0, 0, 1280, 1024), Left}, Left, 1},
        Case{"MirrorOfAnotherSize", {Right, QRect(0, 0, 1280, 1024)}, Left, 1},
        Case{"Unknown", {Left, Right}, QRect(5000, 0, 800, 600), 0},
        Case{"NoXinerama", {}, Left, 0}),
    colourtest::CaseName());

} // namespace
