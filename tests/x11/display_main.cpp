// The display-profile tests run Qt on its X11 platform, on a private Xvfb started here.
#include "tests/support/x11/XvfbServer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const testsupport::XvfbServer server({"-screen", "0", "1024x768x24"});
    ::setenv("DISPLAY", server.displayName().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
