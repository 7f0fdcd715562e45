// Runs a suite's tests in one GUI application on Qt's offscreen platform, unless the environment
// names another: the colour tests get Qt's global thread pool for large bands, as the program has
// it; the X11 tests get screens to ask about with no X server behind them.
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    testing::InitGoogleTest(&argc, argv);
    const QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
