#include "Platform/Portal/PortalShortcuts.h"
#include "Hotkeys/GlobalShortcut.h"
#include "Platform/Input/ShortcutNotation.h"
#include "Platform/Portal/GlobalShortcutsPortal.h"
#include "Support/Clock/Uptime.h"

#include "support/Await.h"
#include "support/PortalStandIn.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString dictation = QString::fromLatin1(PortalShortcuts::dictationID);

class PortalShortcutsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(standIn->isServing()); }

    // Binds the default dictation key (right Alt) and collects its events.
    void bindDictation()
    {
        shortcuts.setDictation(Hotkey::defaultHotkey(),
                               [this](const HotkeyEvent &event) { events.append(event); });
        // Expects the first bind of a test: the count must be exactly one, whatever else was
        // registered before the event loop ran.
        ASSERT_TRUE(TestSupport::waitUntil([this] { return bound.count() == 1; }));
        ASSERT_TRUE(bound.first().first().toBool());
    }

    std::unique_ptr<PortalStandIn> standIn = std::make_unique<PortalStandIn>();
    GlobalShortcutsPortal portal;
    PortalShortcuts shortcuts{portal, systemUptime};
    QSignalSpy bound{&shortcuts, &PortalShortcuts::bound};
    QList<HotkeyEvent> events;
};

TEST_F(PortalShortcutsTest, BindsTheDictationKeyAndTheFixedChordsInOneDialog)
{
    int meetings = 0;
    // Control, option and command become CTRL, ALT and LOGO and key code 46 becomes m, so the
    // portal is asked for CTRL+ALT+LOGO+m; the last string is not what it gets.
    GlobalShortcut meeting(
        {46, GlobalShortcut::control | GlobalShortcut::option | GlobalShortcut::command,
         QStringLiteral("Ctrl+Alt+Super+M")},
        [&meetings] { ++meetings; }, shortcuts);
    // Registered before the dictation key with no event loop turn awaited in between, so that both
    // can go out in a single BindShortcuts call.
    ASSERT_TRUE(meeting.registerShortcut());
    bindDictation();

    EXPECT_EQ(standIn->calls().value(0).member, QStringLiteral("Register"))
        << "the program names itself before its first request";
    EXPECT_EQ(standIn->calls().value(0).arguments.value(0), QStringLiteral("com.velmora.app"));
    EXPECT_EQ(standIn->calls(QStringLiteral("CreateSession")).size(), 1);
    EXPECT_EQ(standIn->calls(QStringLiteral("BindShortcuts")).size(), 1) << "one dialog for all";
    const QHash<QString, QString> expected{
        {dictation, QStringLiteral("Alt_R")},
        {QStringLiteral("chord-1"), QStringLiteral("CTRL+ALT+LOGO+m")}};
    EXPECT_EQ(standIn->boundTriggers(), expected);
    EXPECT_EQ(portal.triggerDescription(dictation), QStringLiteral("Alt_R"));

    standIn->sendShortcut(true, standIn->lastSession(), QStringLiteral("chord-1"));
    ASSERT_TRUE(TestSupport::waitUntil([&meetings] { return meetings == 1; }));
    EXPECT_TRUE(events.isEmpty()) << "a fixed chord is no dictation press";

    meeting.unregisterShortcut();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return bound.count() == 2; }));
    EXPECT_EQ(standIn->boundTriggers().keys(), QList<QString>{dictation});
}

TEST_F(PortalShortcutsTest, PressAndReleaseBecomeTheTapsDownAndUp)
{
    bindDictation();
    const QString session = standIn->lastSession();

    standIn->sendShortcut(true, session, dictation);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return events.size() == 1; }));
    ASSERT_TRUE(std::holds_alternative<HotkeyEvents::Down>(events[0]));
    // The desktop repeats Activated while the key is held.
    standIn->sendShortcut(true, session, dictation);
    standIn->sendShortcut(false, session, dictation);
    // At least two rather than exactly two, followed by 100 ms of waiting on a condition that
    // never holds: a repeat wrongly passed on as a second Down would make three events and fail
    // the size check.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return events.size() >= 2; }));
    TestSupport::waitUntil([] { return false; }, 100);
    ASSERT_EQ(events.size(), 2);
    const auto *up = std::get_if<HotkeyEvents::Up>(&events[1]);
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(up->alone);
    EXPECT_GE(up->timestamp, std::get<HotkeyEvents::Down>(events[0]).timestamp);
}

TEST_F(PortalShortcutsTest, OnlyThePortalsSignalsForThisSessionCount)
{
    bindDictation();
    const QString session = standIn->lastSession();

    // Another session's press.
    standIn->sendShortcut(true, session + QStringLiteral("_other"), dictation);
    // A program that is not the portal sending the portal's signal.
    QDBusConnection impostor =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
    // Path, interface, member and arguments match a genuine press, and the signal is addressed
    // straight to the test's own connection. The sender is the one thing left to tell it apart.
    QDBusMessage forged = QDBusMessage::createTargetedSignal(
        QDBusConnection::sessionBus().baseService(),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
    forged.setArguments(
        {QVariant::fromValue(QDBusObjectPath(session)), dictation, qulonglong(1), QVariantMap()});
    ASSERT_TRUE(impostor.send(forged));
    // A round trip on the same connection: the bus handles one connection's messages in order, so
    // once this reply is back the forged signal has been passed on.
    impostor.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    // The real one, sent after both: when it is seen, they were seen too.
    standIn->sendShortcut(false, session, dictation);
    // The release sent just before this press brings strays to light. Had one of them counted, the
    // list would read Down, Up, Down, three events; without the release, this press would be
    // dropped as a repeat and the count of one would hide it.
    standIn->sendShortcut(true, session, dictation);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !events.isEmpty(); }));
    TestSupport::waitUntil([] { return false; }, 100);
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(std::holds_alternative<HotkeyEvents::Down>(events[0]));
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

TEST_F(PortalShortcutsTest, ASessionTheDesktopClosesEndsAHeldPress)
{
    bindDictation();
    QSignalSpy closed(&portal, &GlobalShortcutsPortal::closed);
    const QString session = standIn->lastSession();
    standIn->sendShortcut(true, session, dictation);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return events.size() == 1; }));

    standIn->closeSession(session);
    ASSERT_TRUE(TestSupport::waitUntil([&closed] { return closed.count() == 1; }));
    // No wait here: the Up must already have been delivered when closed() has been seen.
    ASSERT_EQ(events.size(), 2);
    const auto *up = std::get_if<HotkeyEvents::Up>(&events[1]);
    ASSERT_NE(up, nullptr);
    EXPECT_FALSE(up->alone) << "the system ended the press";
    EXPECT_FALSE(portal.isOpen());

    // A release that comes after the session has ended must not produce a second Up.
    standIn->sendShortcut(false, session, dictation);
    TestSupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(events.size(), 2);
}

TEST(GlobalShortcutsPortalTest, ARefusedBindLeavesNoSession)
{
    PortalStandIn::Behaviour behaviour;
    // The refusal comes after CreateSession has succeeded, so a session exists that the client has
    // to close.
    behaviour.responseCodes.insert(QStringLiteral("BindShortcuts"), 1);
    PortalStandIn standIn(behaviour);
    ASSERT_TRUE(standIn.isServing());
    GlobalShortcutsPortal portal;

    EXPECT_FALSE(TestAwait::run(
        portal.bind({{dictation, QStringLiteral("Dyktowanie"), QStringLiteral("Alt_R")}})));
    EXPECT_FALSE(portal.isOpen());
    ASSERT_TRUE(TestSupport::waitUntil(
        [&standIn] { return !standIn.calls(QStringLiteral("Close")).isEmpty(); }));
}

TEST(GlobalShortcutsPortalTest, ABindEndedWithItsShortcutsHoldsAndOneWithoutIsRefused)
{
    for (const bool withShortcuts : {true, false}) {
        SCOPED_TRACE(withShortcuts ? "with the shortcuts" : "without");
        PortalStandIn::Behaviour behaviour;
        // The bind ends with code 2 both times and only the results differ: the client goes by
        // whether the shortcuts are in the answer, not by the code alone.
        behaviour.responseCodes.insert(QStringLiteral("BindShortcuts"), 2);
        if (withShortcuts)
            behaviour.resultsWithAnyCode.insert(QStringLiteral("BindShortcuts"));
        PortalStandIn standIn(behaviour);
        ASSERT_TRUE(standIn.isServing());
        GlobalShortcutsPortal portal;

        EXPECT_EQ(TestAwait::run(portal.bind(
                      {{dictation, QStringLiteral("Dyktowanie"), QStringLiteral("Alt_R")}})),
                  withShortcuts);
        EXPECT_EQ(portal.isOpen(), withShortcuts);
        EXPECT_EQ(portal.triggerDescription(dictation),
                  withShortcuts ? QStringLiteral("Alt_R") : QString());
    }
}

TEST(GlobalShortcutsPortalTest, IsOfferedOnlyWhereThePortalHasTheInterface)
{
    {
        PortalStandIn standIn;
        ASSERT_TRUE(standIn.isServing());
        EXPECT_TRUE(
            TestAwait::run(GlobalShortcutsPortal::isOffered(QDBusConnection::sessionBus())));
    }
    PortalStandIn::Behaviour without;
    without.interfaces.remove(QString::fromLatin1(PortalStandIn::globalShortcuts));
    PortalStandIn standIn(without);
    ASSERT_TRUE(standIn.isServing());
    EXPECT_FALSE(TestAwait::run(GlobalShortcutsPortal::isOffered(QDBusConnection::sessionBus())));
    GlobalShortcutsPortal portal;
    EXPECT_FALSE(TestAwait::run(
        portal.bind({{dictation, QStringLiteral("Dyktowanie"), QStringLiteral("Alt_R")}})));
}

TEST(ShortcutNotationTest, WritesTheDesktopsNotations)
{
    // An empty optional means the notation cannot express the hotkey.
    struct Case
    {
        Hotkey hotkey;
        std::optional<QString> portal;
        std::optional<QString> gnome;
    };
    // Key codes are the hotkey's own numbering, not evdev: 2 is d, 96 is F5, 49 is space. A lone
    // modifier needs a definite key for the portal, so code 62 gives Control_R and anyKeyCode
    // nothing; GNOME's notation takes neither.
    const Case cases[] = {
        {Hotkey::defaultHotkey(), QStringLiteral("Alt_R"), std::nullopt},
        {{Hotkey::Kind::modifierOnly, 62, Hotkey::control},
         QStringLiteral("Control_R"),
         std::nullopt},
        {{Hotkey::Kind::modifierOnly, Hotkey::anyKeyCode, Hotkey::control | Hotkey::shift},
         std::nullopt,
         std::nullopt},
        {{Hotkey::Kind::key, 2, Hotkey::control | Hotkey::option},
         QStringLiteral("CTRL+ALT+d"),
         QStringLiteral("<Control><Alt>d")},
        {{Hotkey::Kind::key, 96, Hotkey::shift | Hotkey::command},
         QStringLiteral("SHIFT+LOGO+F5"),
         QStringLiteral("<Shift><Super>F5")},
        {{Hotkey::Kind::key, 27, Hotkey::control},
         QStringLiteral("CTRL+minus"),
         QStringLiteral("<Control>minus")},
        {{Hotkey::Kind::key, 49, Hotkey::option},
         QStringLiteral("ALT+space"),
         QStringLiteral("<Alt>space")},
        // The § key has no keysym of its own on Linux.
        {{Hotkey::Kind::key, 10, Hotkey::control}, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hotkey.displayName().toStdString());
        EXPECT_EQ(ShortcutNotation::portalTrigger(c.hotkey), c.portal);
        EXPECT_EQ(ShortcutNotation::gnomeAccelerator(c.hotkey), c.gnome);
    }
}

} // namespace
