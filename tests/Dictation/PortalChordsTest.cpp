// The program's chords in a Wayland session whose desktop has the
// GlobalShortcuts portal: they are bound in the dictation key's session,
// and the desktop's press of one runs it.
#include "App/AppState.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Networking/KeyStore.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Recorder/RecorderPanelController.h"

#include "DictationTestApp.h"
#include "support/ListeningRouter.h"
#include "support/PortalStandIn.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using TestSupport::waitUntil;

namespace {

// 1.2 s of a loud tone and 0.3 s of quiet: the stand-in router hears it.
QByteArray tone()
{
    QByteArray audio;
    // 16000 samples a second for 1.2 s gives 19200 samples of a 440 Hz sine; the peak of 12000
    // stays within qint16's 32767.
    for (int i = 0; i < 16000 * 12 / 10; ++i) {
        const auto sample = qint16(12000 * std::sin(2 * M_PI * 440 * i / 16000.0));
        audio.append(reinterpret_cast<const char *>(&sample), 2);
    }
    // 9600 zero bytes are 4800 two-byte samples, which is 0.3 s at 16000 a second.
    return audio + QByteArray(9600, '\0');
}

SessionOffer portalSession()
{
    SessionOffer offer;
    offer.wayland = true;
    offer.portals = {{QString::fromLatin1(PortalStandIn::globalShortcuts), 1}};
    return offer;
}

} // namespace

TEST(PortalChordsTest, TheVoiceNoteChordOfThePortalKeepsANote)
{
    if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES"))
        GTEST_SKIP() << "needs scripts/with-test-services";
    // Declared before the app state, the portal is serving when services start and, as locals are
    // destroyed in reverse order, outlives it.
    PortalStandIn portal;
    ASSERT_TRUE(portal.isServing());
    TestSupport::ScratchDir scratch;
    const auto defaults =
        std::make_shared<UserDefaults>(QStringLiteral("com.velmora.app.portal-chords"));
    // The settings name is fixed, so values left under it by an earlier run would otherwise carry
    // over.
    defaults->removeAll();
    AppSettings settings(defaults);
    DictationTestApp::quietCloudSettings(settings);
    AppStateOverrides overrides = DictationTestApp::scratchOverrides(scratch, defaults);
    overrides.keyStore = KeyStore::inMemory();
    overrides.router = std::make_shared<ListeningRouter>(QStringLiteral("notatka głosowa"));
    overrides.sessionOffer = portalSession();
    AppState state(settings, overrides);
    state.startServices();
    ASSERT_EQ(state.sessionWays().shortcut.id, QStringLiteral("global-shortcuts-portal"));

    // One dialog: the dictation key and the three chords.
    QHash<QString, QString> triggers;
    // The lambda assigns as it polls, so `triggers` keeps the very map that reached four entries
    // and the lookups below need no second fetch.
    ASSERT_TRUE(waitUntil([&] { return (triggers = portal.boundTriggers()).size() == 4; }, 10000))
        << triggers.size();
    // A reverse lookup, from trigger to shortcut id; QHash::key gives an empty string when no
    // entry has that trigger, hence the isEmpty checks.
    const QString note = triggers.key(QStringLiteral("CTRL+ALT+LOGO+n"));
    ASSERT_FALSE(note.isEmpty());
    EXPECT_FALSE(triggers.key(QStringLiteral("CTRL+ALT+LOGO+p")).isEmpty());
    EXPECT_FALSE(triggers.key(QStringLiteral("CTRL+ALT+LOGO+m")).isEmpty());

    const auto pressNote = [&] {
        portal.sendShortcut(true, portal.lastSession(), note);
        portal.sendShortcut(false, portal.lastSession(), note);
    };
    // The first press begins the take; the tone waits until the recorder panel shows, so that none
    // of it plays before recording.
    pressNote();
    ASSERT_TRUE(waitUntil([&] { return state.recorderPanel().isVisible(); }, 10000));
    {
        const TestSupport::MicrophonePlayer microphone(tone());
        ASSERT_TRUE(waitUntil([&] { return microphone.done(); }, 20000));
    }
    // The same chord again ends the take, and the note is polled for because it is stored some
    // time after the press.
    pressNote();
    EXPECT_TRUE(waitUntil(
        [&] { return state.database().notes(QString(), 10).result().size() == 1; }, 20000));
    state.stopServices();
}
