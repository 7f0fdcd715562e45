// Off X11 there is no published display profile: the display counts as sRGB.
#include "host/x11/DisplayProfile.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

TEST(DisplayProfileOffX11, IsSrgb) {
    // The unit tests run on Qt's offscreen platform.
    ASSERT_NE(QGuiApplication::platformName(), QLatin1String("xcb"));
    EXPECT_EQ(host::displayProfileFor(*QGuiApplication::primaryScreen()),
              host::ColourProfile::srgb());
}

} // namespace
