// main() for the test executables of the Qt modules: a QApplication on Qt's offscreen
// platform (set here too, because test discovery runs the executable without the test
// environment), then every GoogleTest test.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("REDOZ3UDURUV_AUDIO")) qputenv("REDOZ3UDURUV_AUDIO", "null");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
