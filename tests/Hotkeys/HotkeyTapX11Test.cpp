#include "Hotkeys/HotkeyTap.h"
#include "Platform/Input/XInputKeySource.h"
#include "Platform/Input/XTestKeyPoster.h"

#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

// Last: Xlib defines None, Bool and others as macros.
#include "support/UserKeyboard.h"

namespace {

constexpr unsigned int x11RightAlt = 108, x11Escape = 9, x11V = 55, x11Control = 37;

} // namespace

TEST(HotkeyTapX11Test, ReportsUserPressesAndIgnoresOwnEvents)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    QList<HotkeyEvent> events;
    HotkeyTap tap([&](HotkeyEvent event) { events.append(event); });
    tap.setHotkey(Hotkey::defaultHotkey());
    ASSERT_TRUE(tap.install(std::make_unique<XInputKeySource>()));
    UserKeyboard user;

    user.key(x11RightAlt, true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return events.size() == 1; }));
    EXPECT_TRUE(std::holds_alternative<HotkeyEvents::Down>(events[0]));
    tap.setEscapeArmed(true);
    user.key(x11Escape, true);
    user.key(x11Escape, false);
    user.key(x11RightAlt, false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return events.size() == 3; }));
    EXPECT_TRUE(std::holds_alternative<HotkeyEvents::Escape>(events[1]));
    EXPECT_TRUE(std::holds_alternative<HotkeyEvents::Up>(events[2]));

    // Our own chord while the shortcut is held is no interruption.
    user.key(x11RightAlt, true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return events.size() == 4; }));
    XTestKeyPoster poster;
    for (const auto &[code, down] :
         {std::pair{x11Control, true}, {x11V, true}, {x11V, false}, {x11Control, false}})
        poster.post(code, down);
    user.key(x11RightAlt, false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return events.size() >= 5; }));
    EXPECT_TRUE(std::holds_alternative<HotkeyEvents::Up>(events[4]));
    // A user's own letter right after a press is.
    user.key(x11RightAlt, true);
    user.key(x11V, true);
    user.key(x11V, false);
    user.key(x11RightAlt, false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return events.size() >= 8; }));
    EXPECT_TRUE(std::holds_alternative<HotkeyEvents::Interrupted>(events[6]));
    tap.uninstall();
}

// A grabbed key's release reaches the tap only as a core event; each press
// of it must still count as a new press, not as a repeat of the last.
TEST(HotkeyTapX11Test, GrabbedKeysAreReleasedBetweenPresses)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    QList<HotkeyEvent> events;
    HotkeyTap tap([&](HotkeyEvent event) { events.append(event); });
    tap.setHotkey(Hotkey::defaultHotkey());
    ASSERT_TRUE(tap.install(std::make_unique<XInputKeySource>()));
    tap.setEscapeArmed(true);
    UserKeyboard user;
    for (int press = 1; press <= 3; ++press) {
        user.key(x11Escape, true);
        user.key(x11Escape, false);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return events.size() == press; }));
        EXPECT_TRUE(std::holds_alternative<HotkeyEvents::Escape>(events.back()));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !tap.state().escapeDown; }));
    }
    tap.uninstall();
}

// The tap reads on a connection of its own. An X server that goes away
// under it ends its thread, not the program: Xlib's default ended the
// process from that thread, at the same time as the window's own connection
// did, and the two exits freed the exit handlers twice.
TEST(HotkeyTapX11Test, AnXServerThatGoesAwayEndsTheTapNotTheProgram)
{
    QProcess server;
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("+extension"),
                  QStringLiteral("XInputExtension")});
    if (!server.waitForStarted(5000))
        GTEST_SKIP() << "needs Xvfb";
    QByteArray number;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        number += server.readAllStandardOutput();
        return number.endsWith('\n');
    }));
    const QByteArray shared = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":" + number.trimmed());
    XInputKeySource source;
    const bool started = source.start([](auto...) { return false; });
    qputenv("DISPLAY", shared);
    ASSERT_TRUE(started);

    server.kill();
    ASSERT_TRUE(server.waitForFinished(5000));
    // Still here: the tap's thread saw the broken connection and ended.
    QThread::msleep(500);
    source.stop();
}
