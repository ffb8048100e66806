#include <gtest/gtest.h>

// The lightest application object a test needs, chosen by the build: widgets
// need a QApplication, painting text a QGuiApplication, Qt's file, process
// and event classes a QCoreApplication. Tests run without a display.
#if defined(TESSERA_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(TESSERA_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
