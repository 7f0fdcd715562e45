// The display's profile as colour daemons publish it on the root window of an X server.
#include "host/x11/DisplayProfile.h"
#include "host/x11/MonitorMatch.h"
#include "host/x11/X11ProfileReader.h"

#include "tests/support/colour/CaseName.h"
#include "tests/support/colour/RootWindowPublisher.h"
#include "tests/support/colour/TestProfiles.h"
#include "tests/support/x11/XvfbServer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <functional>
#include <string>

#include <xcb/xcb.h>

namespace {

using colourtest::Icc;
using colourtest::RootWindowPublisher;
using host::ColourProfile;
using host::X11ProfileReader;

// The value is taken unconditionally, so this is for profiles that fromIcc accepts.
ColourProfile profileOf(const Icc& icc) {
    return ColourProfile::fromIcc(icc).value();
}

// The private Xvfb that display_main.cpp started.
std::string testDisplay() {
    return std::getenv("DISPLAY");
}

class RootWindowProfile : public testing::Test {
  protected:
    // Properties on the root window belong to the server and outlast the test. One left behind
    // would break the tests that expect sRGB where nothing is published.
    void TearDown() override {
        publisher.remove("_ICC_PROFILE");
        publisher.remove("_ICC_PROFILE_1");
    }

    RootWindowPublisher publisher{testDisplay()};
    // The reader has a connection of its own, so it sees what another client published, as it
    // would with a colour daemon. It must be declared before the reader, which is built from it
    // and is destroyed first.
    RootWindowPublisher readerConnection{testDisplay()};
    X11ProfileReader reader{readerConnection.connection(), readerConnection.root()};
};

TEST_F(RootWindowProfile, IsReadForTheFirstMonitor) {
    const Icc adobe = colourtest::adobeRgbProfile();
    publisher.publish("_ICC_PROFILE", adobe);
    EXPECT_EQ(reader.profileOfMonitor(0), profileOf(adobe));
    // The first monitor's profile does not stand in for that of another monitor: without a
    // property of its own, monitor 1 is sRGB.
    EXPECT_EQ(reader.profileOfMonitor(1), ColourProfile::srgb());
}

// Monitor 0 has the plain property name and monitor 1 the suffix _1. Publishing just the second
// shows that the reader does not mix them up.
TEST_F(RootWindowProfile, OfTheNthMonitorIsReadFromItsOwnProperty) {
    const Icc proPhoto = colourtest::proPhotoLikeProfile();
    publisher.publish("_ICC_PROFILE_1", proPhoto);
    EXPECT_EQ(reader.profileOfMonitor(1), profileOf(proPhoto));
    EXPECT_EQ(reader.profileOfMonitor(0), ColourProfile::srgb());
}

// The same reader is asked three times, so an answer kept from the first call would show up as a
// wrong profile.
TEST_F(RootWindowProfile, FollowsChangesAndRemoval) {
    const Icc adobe = colourtest::adobeRgbProfile();
    const Icc linear = colourtest::linearProfile();
    publisher.publish("_ICC_PROFILE", adobe);
    EXPECT_EQ(reader.profileOfMonitor(0), profileOf(adobe));
    publisher.publish("_ICC_PROFILE", linear);
    EXPECT_EQ(reader.profileOfMonitor(0), profileOf(linear));
    publisher.remove("_ICC_PROFILE");
    EXPECT_EQ(reader.profileOfMonitor(0), ColourProfile::srgb());
}

TEST_F(RootWindowProfile, OfAnyPropertyTypeIsRead) {
    const Icc adobe = colourtest::adobeRgbProfile();
    publisher.publish("_ICC_PROFILE", adobe, XCB_ATOM_STRING);
    EXPECT_EQ(reader.profileOfMonitor(0), profileOf(adobe));
}

TEST_F(RootWindowProfile, NeverPublishedIsSrgb) {
    // No client has made this property's atom.
    EXPECT_EQ(reader.profileOfMonitor(7), ColourProfile::srgb());
}

struct Unusable {
    std::string name;
    // A function instead of the bytes, so a profile is built when its case runs and not while the
    // cases are being registered.
    std::function<Icc()> bytes;
    // The size in bits of one item of the property, passed on to publish; profiles are normally
    // published as 8-bit items.
    std::uint8_t format = 8;
};

class UnusableRootWindowProfile : public RootWindowProfile,
                                  public testing::WithParamInterface<Unusable> {};

TEST_P(UnusableRootWindowProfile, IsSrgb) {
    publisher.publish("_ICC_PROFILE", GetParam().bytes(), XCB_ATOM_CARDINAL, GetParam().format);
    EXPECT_EQ(reader.profileOfMonitor(0), ColourProfile::srgb());
}

// Fills the bytes with a fixed pattern that is the same in every run. The cast keeps the low eight
// bits: index 0 gives 11, index 1 gives 48, and index 7 gives 270, stored as 14.
Icc garbage() {
    Icc bytes(2000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return bytes;
}

// The profile's header still states the full length, while half of the bytes are gone.
Icc cutProfile() {
    Icc icc = colourtest::adobeRgbProfile();
    icc.resize(icc.size() / 2);
    return icc;
}

// Each case must end in sRGB, not in an error. ThirtyTwoBitData carries a profile that is accepted
// in other tests, so there the item size is at fault and not the content. The last case lies 4096
// bytes above the accepted maximum.
INSTANTIATE_TEST_SUITE_P(
    Properties, UnusableRootWindowProfile,
    testing::Values(Unusable{"Garbage", garbage}, Unusable{"Empty", [] { return Icc(); }},
                    Unusable{"Cut", cutProfile},
                    // A profile, but one that pictures cannot be shown in.
                    Unusable{"Gray", [] { return colourtest::grayProfile(2.2); }},
                    Unusable{"Cmyk", colourtest::cmykLutProfile},
                    Unusable{"ThirtyTwoBitData", colourtest::adobeRgbProfile, 32},
                    Unusable{"LargerThanAnyProfile",
                             [] { return Icc(ColourProfile::MaxIccBytes + 4096, 0); }}),
    colourtest::CaseName());

class ScreenProfile : public testing::Test {
  protected:
    void TearDown() override { publisher.remove("_ICC_PROFILE"); }

    // Asks for the profile by way of Qt's screen, whereas the tests above give the reader its
    // connection and root window directly.
    static ColourProfile ofPrimaryScreen() {
        return host::displayProfileFor(*QGuiApplication::primaryScreen());
    }

    RootWindowPublisher publisher{testDisplay()};
};

TEST_F(ScreenProfile, IsWhatTheRootWindowPublishes) {
    // On another Qt platform the screen would not belong to the X server that the publisher writes
    // to, so the test stops here.
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    EXPECT_EQ(ofPrimaryScreen(), ColourProfile::srgb());
    const Icc adobe = colourtest::adobeRgbProfile();
    publisher.publish("_ICC_PROFILE", adobe);
    EXPECT_EQ(ofPrimaryScreen(), profileOf(adobe));
    publisher.publish("_ICC_PROFILE", garbage());
    // An unusable profile replaces the good one with sRGB; the last good profile is not kept.
    EXPECT_EQ(ofPrimaryScreen(), ColourProfile::srgb());
}

TEST(XineramaMonitors, OfASingleScreenServer) {
    RootWindowPublisher connection(testDisplay());
    X11ProfileReader reader(connection.connection(), connection.root());
    const std::vector<QRect> monitors = reader.monitors();
    ASSERT_EQ(monitors.size(), 1U);
    EXPECT_EQ(monitors[0].size(), QSize(1024, 768));
}

TEST(XineramaMonitors, ChooseTheProfileOfTheMonitorShowingTheScreen) {
    // Two screens joined into one by Xinerama.
    const testsupport::XvfbServer server(
        {"-screen", "0", "640x480x24", "-screen", "1", "800x600x24", "+xinerama"});
    // A server of its own needs its own publisher: testDisplay() names the shared one, which has a
    // single screen.
    RootWindowPublisher publisher(server.displayName());
    X11ProfileReader reader(publisher.connection(), publisher.root());
    const std::vector<QRect> monitors = reader.monitors();
    // Must stop the test on failure, because both elements are used below.
    ASSERT_EQ(monitors.size(), 2U);
    EXPECT_EQ(monitors[0].size(), QSize(640, 480));
    EXPECT_EQ(monitors[1].size(), QSize(800, 600));

    const Icc proPhoto = colourtest::proPhotoLikeProfile();
    const Icc adobe = colourtest::adobeRgbProfile();
    publisher.publish("_ICC_PROFILE", proPhoto);
    publisher.publish("_ICC_PROFILE_1", adobe);
    // The two monitors have different profiles and are looked up in reverse order, so an index
    // that was swapped or stuck at 0 would give the wrong one.
    EXPECT_EQ(reader.profileOfMonitor(host::monitorIndexFor(monitors, monitors[1])),
              profileOf(adobe));
    EXPECT_EQ(reader.profileOfMonitor(host::monitorIndexFor(monitors, monitors[0])),
              profileOf(proPhoto));
}

} // namespace
