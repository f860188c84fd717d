/*
 * Registers real key combinations with X11HotkeyService and types them through XTest on a
 * connection the test opens itself, then checks what the shortcut's action does and when. The
 * watcher tests mostly replace the system's answer with a local bool and count the callbacks.
 * Tests that need an X server skip themselves when Qt runs on another platform plugin.
 */
#include "Hotkeys/GlobalShortcut.h"
#include "Hotkeys/PressedKey.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Input/X11HotkeyService.h"

#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

// Last: Xlib defines None, Bool and others as macros.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// Asks Qt which platform plugin is loaded, so an offscreen run skips even if DISPLAY is set.
bool haveDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The key is not numbered as X numbers it: M is 46 here and 58 where the tests type it.
const GlobalShortcut::Combo meetingCombo{
    46, GlobalShortcut::control | GlobalShortcut::option | GlobalShortcut::command,
    QStringLiteral("Ctrl+Alt+Super+M")};

// Presses the keys in order and releases them in reverse, so the modifiers are down both when the
// last key goes down and when it comes up. List the modifiers first.
void pressChord(Display *display, std::initializer_list<unsigned int> keys)
{
    for (const unsigned int key : keys)
        XTestFakeKeyEvent(display, key, True, CurrentTime);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        XTestFakeKeyEvent(display, *key, False, CurrentTime);
    // Xlib buffers requests; this sends them and waits until the server has processed them,
    // without discarding queued events.
    XSync(display, False);
}

} // namespace

TEST(GlobalShortcutTest, RunsItsActionAndRegistersOnce)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display";
    X11HotkeyService service;
    int runs = 0;
    GlobalShortcut shortcut(
        meetingCombo, [&] { ++runs; }, service);
    // Read before the first registration, to show below that unregistering and registering again
    // keeps the same id.
    const quint32 id = shortcut.id();

    ASSERT_TRUE(shortcut.registerShortcut());
    // Registering twice reports success but must not add a second entry, hence the count of 1.
    EXPECT_TRUE(shortcut.registerShortcut());
    EXPECT_EQ(service.registrationCount(), 1);
    shortcut.unregisterShortcut();
    ASSERT_TRUE(shortcut.registerShortcut());
    EXPECT_EQ(shortcut.id(), id);
    EXPECT_EQ(service.registrationCount(), 1);

    Display *user = XOpenDisplay(nullptr);
    pressChord(user, {37, 64, 133, 58}); // Ctrl, Alt, Super, M
    EXPECT_TRUE(TestSupport::waitUntil([&] { return runs == 1; }));
    pressChord(user, {37, 64, 58}); // without Super: someone else's chord
    // Nothing is expected to happen, so there is no condition to wait for; the fixed pause gives a
    // wrong run time to show up.
    QTest::qWait(100);
    EXPECT_EQ(runs, 1);
    XCloseDisplay(user);
}

// What a chord's action asks of the windows waits for the chord's key, and
// a chord held down runs its action once.
TEST(GlobalShortcutTest, TheActionActsForItsPressUntilTheKeyIsUp)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display";
    struct Case
    {
        const char *name;
        // Key codes pressed in order after the chord, then released in reverse.
        std::vector<unsigned int> alsoTyped;
        // Extra press events for the last key with no release between them, sent after the first
        // press.
        int repeats;
        // How often the callback given to whenReleasedAlone has run once all keys are up.
        int opened;
    };
    const Case cases[] = {
        {"the chord alone", {}, 0, 1},
        {"the chord held, its key repeating", {}, 3, 1},
        {"another key typed while the chord is down", {38}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        X11HotkeyService service;
        PressedKeyContext presses;
        // Connects the service to the context that the action reads through presses.current().
        service.setKeyPresses(&presses);
        int runs = 0, opened = 0;
        GlobalShortcut shortcut(
            meetingCombo,
            [&] {
                ++runs;
                // Inside a lambda this leaves only the action, not the test; it keeps the next
                // lines from dereferencing null.
                ASSERT_TRUE(presses.current());
                EXPECT_TRUE(presses.current()->isHeld());
                presses.current()->whenReleasedAlone([&] { ++opened; });
            },
            service);
        ASSERT_TRUE(shortcut.registerShortcut());
        Display *user = XOpenDisplay(nullptr);
        for (const unsigned int key : {37u, 64u, 133u, 58u}) // Ctrl, Alt, Super, M
            XTestFakeKeyEvent(user, key, True, CurrentTime);
        for (int i = 0; i < c.repeats; ++i)
            XTestFakeKeyEvent(user, 58, True, CurrentTime);
        for (const unsigned int key : c.alsoTyped)
            XTestFakeKeyEvent(user, key, True, CurrentTime);
        XSync(user, False);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return runs == 1; }));
        // The action has run by now, so this pause is the window in which a callback that did not
        // wait for the release would be caught.
        QTest::qWait(100);
        EXPECT_EQ(opened, 0) << "nothing opens while the chord is down";
        // The extra key comes up while the chord is still down, yet opened must stay 0: what
        // counts is that another key was typed during the press, not that one is down at its end.
        for (auto key = c.alsoTyped.rbegin(); key != c.alsoTyped.rend(); ++key)
            XTestFakeKeyEvent(user, *key, False, CurrentTime);
        for (const unsigned int key : {58u, 133u, 64u, 37u})
            XTestFakeKeyEvent(user, key, False, CurrentTime);
        XSync(user, False);
        QTest::qWait(200);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(opened, c.opened);
        // The press is current only while its action runs, not after.
        EXPECT_EQ(presses.current(), nullptr);
        XCloseDisplay(user);
    }
}

TEST(GlobalShortcutTest, AChordHeldByAnotherClientIsRefused)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display";
    // Two services play two clients competing for one combination. The loser gets false and stays
    // unregistered, and can register as soon as the holder lets go.
    X11HotkeyService other;
    GlobalShortcut first(
        meetingCombo, [] {}, other);
    ASSERT_TRUE(first.registerShortcut());

    X11HotkeyService service;
    GlobalShortcut second(
        meetingCombo, [] {}, service);
    EXPECT_FALSE(second.registerShortcut());
    EXPECT_FALSE(second.isRegistered());
    first.unregisterShortcut();
    EXPECT_TRUE(second.registerShortcut());
}

TEST(AccessibilityWatcherTest, CallsBackOncePerChangeAndHonoursAPin)
{
    struct Case
    {
        // Without a value the watcher follows the readings; with one it ignores them, so neither
        // callback runs whatever is read.
        std::optional<bool> pinned;
        std::vector<bool> readings;
        int granted;
        int revoked;
    } cases[] = {
        {std::nullopt, {true, true, false, false}, 1, 1},
        {false, {true, true}, 0, 0},
        {true, {false}, 0, 0},
    };
    for (const Case &c : cases) {
        // Starts as false, so in the first case the readings true, true, false, false hold two
        // changes: a grant at the first and a revocation at the third.
        bool reading = false;
        AccessibilityWatcher watcher(c.pinned, [&] { return reading; });
        int granted = 0, revoked = 0;
        watcher.onGranted = [&] { ++granted; };
        watcher.onRevoked = [&] { ++revoked; };
        for (const bool value : c.readings) {
            reading = value;
            watcher.recheck();
        }
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(revoked, c.revoked);
    }
}

TEST(AccessibilityWatcherTest, APollNoticesAGrant)
{
    bool reading = false;
    AccessibilityWatcher watcher(std::nullopt, [&] { return reading; });
    int granted = 0;
    watcher.onGranted = [&] { ++granted; };
    watcher.start();
    // Changed only after start() and with no call to recheck(), so the watcher has to notice it by
    // itself.
    reading = true;
    EXPECT_TRUE(TestSupport::waitUntil([&] { return granted == 1; }));
    EXPECT_TRUE(watcher.isTrusted());
}

TEST(AccessibilityWatcherTest, TheTestServerOffersTheInputExtensions)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display";
    EXPECT_TRUE(AccessibilityWatcher::xServerOffersInput());
}

TEST(AccessibilityWatcherTest, TheShortcutAndThePasteNeedNoAccessibilityBus)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display";
    // The test services have no accessibility bus, as a stock desktop with
    // accessibility off has none that answers "enabled".
    if (AccessibilityWatcher::accessibilityBusEnabled())
        GTEST_SKIP() << "needs a session with accessibility off";
    // Built without a pin or a reading of its own, so it reports the session's real state.
    AccessibilityWatcher watcher;
    EXPECT_TRUE(watcher.isTrusted());
    EXPECT_TRUE(AccessibilityWatcher::currentTrust());
}
