/*
 * Runs the portal clients over the session bus through the real frontend and then asks the test
 * backend, with its own D-Bus calls, what came out at the far end. Shortcuts travel from the
 * backend to the client, pressed by a control call; typed keys travel the other way and are read
 * back from the backend's list. The backend's bus name comes from the environment, and without it
 * the tests skip. The two shortcut tests end their session and wait until the backend lists none,
 * as both read the first listed session as their own.
 */
#include "Output/KeySynth.h"
#include "Output/KeyboardLayout.h"
#include "Platform/Portal/GlobalShortcutsPortal.h"
#include "Platform/Portal/PortalKeyPoster.h"
#include "Platform/Portal/PortalShortcutTrigger.h"
#include "Platform/Portal/PortalShortcuts.h"
#include "Platform/Portal/RemoteDesktopPortal.h"
#include "Support/Clock/Uptime.h"
#include "Support/Settings/UserDefaults.h"

#include "support/Await.h"
#include "support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The portal clients against the real portal frontend, with the tests'
// backend behind it (scripts/test-portal-frontend starts both).
namespace {

// Knows the letter v alone, at X key code 55, which is evdev 47 plus 8; the paste test therefore
// expects 47 at the backend.
class FrontendLayout : public KeyboardLayoutSource
{
public:
    bool isAvailable() override { return true; }
    std::optional<QString> sourceID() override { return QStringLiteral("pl#0"); }
    std::optional<quint32> resolveKeyCode(char character) override
    {
        return character == 'v' ? std::optional<quint32>(55) : std::nullopt;
    }
};

class PortalFrontendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp keeps the test body from running, so a plain run of the test program
        // opens no portal session here.
        if (m_backend.isEmpty())
            GTEST_SKIP() << "run by scripts/test-portal-frontend";
    }

    QDBusMessage control(const QString &method, const QVariantList &arguments = {}) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            m_backend, QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("com.velmora.test.PortalBackend"), method);
        call.setArguments(arguments);
        // Blocks until the backend answers. That answer does not mean the client has seen the
        // resulting signal, which arrives through the event loop, so the tests wait for it
        // separately.
        return QDBusConnection::sessionBus().call(call);
    }
    QStringList sessions() const
    {
        // A reply with no arguments gives an invalid value here, which reads as an empty list.
        return control(QStringLiteral("Sessions")).arguments().value(0).toStringList();
    }

    const QString m_backend = qEnvironmentVariable("VELMORA_PORTAL_BACKEND");
};

TEST_F(PortalFrontendTest, TheShortcutsPressAndReleaseComeThroughTheFrontend)
{
    GlobalShortcutsPortal portal;
    PortalShortcuts shortcuts(portal, systemUptime);
    QSignalSpy bound(&shortcuts, &PortalShortcuts::bound);
    QList<HotkeyEvent> events;
    shortcuts.setDictation(Hotkey::defaultHotkey(),
                           [&events](const HotkeyEvent &event) { events.append(event); });
    ASSERT_TRUE(TestSupport::waitUntil([&bound] { return bound.count() == 1; }));
    ASSERT_TRUE(bound.first().first().toBool());
    EXPECT_EQ(portal.triggerDescription(QString::fromLatin1(PortalShortcuts::dictationID)),
              QStringLiteral("Alt_R"));
    ASSERT_EQ(sessions().size(), 1);
    const QString session = sessions().first();

    control(QStringLiteral("Press"),
            {session, QString::fromLatin1(PortalShortcuts::dictationID), true});
    // Waiting for the press before sending the release ties each event to one control call.
    ASSERT_TRUE(TestSupport::waitUntil([&events] { return events.size() == 1; }));
    control(QStringLiteral("Press"),
            {session, QString::fromLatin1(PortalShortcuts::dictationID), false});
    ASSERT_TRUE(TestSupport::waitUntil([&events] { return events.size() == 2; }));
    EXPECT_TRUE(std::holds_alternative<HotkeyEvents::Down>(events[0]));
    EXPECT_TRUE(std::holds_alternative<HotkeyEvents::Up>(events[1]));

    portal.close();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return sessions().isEmpty(); }))
        << "closing reaches the backend's session";
}

TEST_F(PortalFrontendTest, TheTriggerWayDrivesHoldAndTap)
{
    PortalShortcutTrigger trigger;
    QList<std::pair<bool, double>> reported;
    ShortcutTrigger::Events events;
    events.pressed = [&reported](double at) { reported.append({true, at}); };
    events.released = [&reported](double at) { reported.append({false, at}); };
    // start() returns before the desktop has answered, so true here does not yet mean a session
    // exists.
    ASSERT_TRUE(trigger.start(Hotkey::defaultHotkey(), events));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return sessions().size() == 1; }));
    const QString session = sessions().first();
    // The backend holds the session before its answer reaches the client,
    // which listens from then on.
    TestSupport::waitUntil([] { return false; }, 200);

    const QString id = QString::fromLatin1(PortalShortcuts::dictationID);
    control(QStringLiteral("Press"), {session, id, true});
    control(QStringLiteral("Press"), {session, id, false});
    ASSERT_TRUE(TestSupport::waitUntil([&reported] { return reported.size() == 2; }));
    EXPECT_TRUE(reported[0].first);
    EXPECT_FALSE(reported[1].first);
    // Equal stamps pass: the two signals may be handled within one tick of the clock.
    EXPECT_LE(reported[0].second, reported[1].second);

    trigger.stop();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return sessions().isEmpty(); }));
}

TEST_F(PortalFrontendTest, ThePasteIsTypedAndOnlyAGrantTheFrontendKeepsIsKept)
{
    // Settings in a temporary folder start without a token and leave the user's own alone.
    QTemporaryDir dir;
    UserDefaults settings = UserDefaults::atPath(dir.filePath(QStringLiteral("settings.json")));
    auto portal = std::make_shared<RemoteDesktopPortal>(settings);
    ASSERT_TRUE(TestAwait::run(portal->start()));
    // Frontends before RemoteDesktop kept grants (Debian 12's) pass the
    // backend the device types alone and hand out no token: then nothing
    // may be kept, and every start asks again.
    const QStringList firstOptions =
        control(QStringLiteral("DeviceOptionKeys")).arguments().value(0).toStringList();
    ASSERT_EQ(firstOptions.size(), 1);
    // Taken from what the backend really received, so the test holds with either kind of frontend:
    // with persist_mode a non-empty token must be stored, without it none or an empty one.
    const bool persists = firstOptions[0].contains(QStringLiteral("persist_mode"));
    const auto token = settings.string(QString::fromLatin1(RemoteDesktopPortal::restoreTokenKey));
    EXPECT_EQ(token.has_value() && !token->isEmpty(), persists) << firstOptions[0].toStdString();

    PortalKeyPoster poster(portal);
    FrontendLayout source;
    KeyboardLayout layout(source);
    KeySynth synth(
        poster, layout, [] { return true; }, nullptr, 0ms);
    ASSERT_TRUE(TestAwait::run(synth.postPaste()));
    // A word typed after it: the frontend serves calls on several threads,
    // so only keys sent one after another's answer keep their order.
    QList<std::pair<int, bool>> expected{{29, true}, {47, true}, {47, false}, {29, false}};
    // These are evdev codes, while post() takes X codes, 8 higher: 30 is posted as 38 and must
    // come back as 30. Twelve keys down and up give 24 events, 28 with the paste chord.
    for (const quint32 key : {30u, 31u, 32u, 33u, 34u, 35u, 36u, 37u, 38u, 44u, 45u, 46u})
        for (const bool down : {true, false}) {
            ASSERT_TRUE(poster.post(key + 8, down));
            expected.append({int(key), down});
        }
    QList<std::pair<int, bool>> typed;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        // Each poll fetches the whole list again, so without clearing, the entries of earlier
        // polls would add up.
        typed.clear();
        const QDBusArgument list =
            control(QStringLiteral("Typed")).arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            int key = 0;
            bool down = false;
            list.beginStructure();
            list >> key >> down;
            list.endStructure();
            typed.append({key, down});
        }
        list.endArray();
        return typed.size() == expected.size();
    }));
    EXPECT_EQ(typed, expected);

    // The next start hands a kept token in; the frontend gives the backend
    // the grant it stood for.
    RemoteDesktopPortal next(settings);
    ASSERT_TRUE(TestAwait::run(next.start()));
    const QStringList options =
        control(QStringLiteral("DeviceOptionKeys")).arguments().value(0).toStringList();
    // One entry for each start, so the second, at index 1, belongs to `next`.
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[1].contains(QStringLiteral("restore_data")), persists)
        << options[1].toStdString();
    EXPECT_TRUE(next.canType());
}

} // namespace
