#include "support/killedwindow.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char **argv)
{
    // A child process of the crash test: it runs one write and is killed inside it.
    if (argc >= 3 && std::strcmp(argv[1], "--crash-child") == 0) {
        QCoreApplication app(argc, argv);
        return marqen::test::runCrashChild(argv[2]);
    }
    // Layout direction, fonts and pictures need a GUI application; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef MARQEN_KILLED_WINDOW_CHILD
    // A child of the killed-window test: the real window, saving until it is killed.
    if (argc >= 2 && std::strcmp(argv[1], "--killed-window-child") == 0) {
        QGuiApplication app(argc, argv);
        return marqen::test::runKilledWindowChild(argc, argv);
    }
#endif
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
