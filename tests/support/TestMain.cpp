// Shared entry of every test program: a private home for settings and data
// so that no test touches the user's files, and an application object so
// that event loops and timers work (and widgets, for the tests above the
// domain).
#ifdef VELMORA_TEST_GUI
#include "Platform/Audio/MediaBackend.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    const QByteArray root = home.path().toLocal8Bit();
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("VELMORA_TEST_HOST", "1", 1);
    setenv("VELMORA_LOG_STDERR", "1", 1);

#ifdef VELMORA_TEST_GUI
    // As the program does, before any player or sound effect exists.
    MediaBackend::chooseForProcess();
#endif
    ::testing::InitGoogleMock(&argc, argv);
    TestApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
