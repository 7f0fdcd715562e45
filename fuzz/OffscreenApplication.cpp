// The application object that the picture loader needs (Qt's image and colour code, its thread
// pool), on Qt's offscreen platform, made once before the first input of a harness.
#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}
