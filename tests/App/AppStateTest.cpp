// The application state as one object: its start and stop in their order,
// settings followed live, links and files handed over, and what its
// construction decides.
#include "App/AppState.h"
#include "Account/AccountStore.h"
#include "App/AppMenuBar.h"
#include "App/AppUpdater.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Audio/AudioCapturing.h"
#include "Audio/AudioDevices.h"
#include "Data/Store.h"
#include "Enhancement/Enhancer.h"
#include "Hotkeys/KeyEventSource.h"
#include "Meetings/Calendar/CalendarReminder.h"
#include "Meetings/Calendar/MeetingCalendar.h"
#include "Meetings/Detection/MeetingDetector.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Networking/KeyStore.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Desktop/Permissions.h"
#include "Support/Settings/UserDefaults.h"
#include "Text/DictionaryStore.h"
#include "Transcription/FileTranscriptionQueue.h"
#include "UI/Correction/ManualCorrection.h"
#include "UI/MenuBar/MenuBarMenu.h"
#include "support/LogCapture.h"

#include "Transcription/LocalModelStore.h"
#include "support/Await.h"
#include "support/ListeningPeer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Journal = std::shared_ptr<QStringList>;

// Writes what a fake is asked into the shared journal.
class Journaling
{
public:
    // The fakes and the state under test share one list through this pointer, so the order of its
    // entries is the order of the calls across all of them.
    explicit Journaling(Journal journal)
        : m_journal(std::move(journal))
    {}

protected:
    // Can be const, and so serve const methods too, because it changes the list pointed to and not
    // the member itself.
    void note(const char *entry) const { m_journal->append(QString::fromLatin1(entry)); }
    Journal m_journal;
};

// Keeps chords as a map from id to action and takes nothing from the system. A test plays another
// program's hold on a chord by putting its display text into `refused`, and presses a chord by
// running its entry in `actions`.
class FakeHotkeyService : public GlobalHotkeyService
{
public:
    quint32 nextID() override { return m_next++; }
    bool registerHotKey(quint32, quint32 id, const GlobalShortcut::Combo &combo,
                        std::function<void()> action) override
    {
        // Noted before the refusal is checked, so `calls` shows failed attempts as well. A refused
        // chord leaves no action behind and registrationCount() doesn't count it.
        calls.append(QStringLiteral("register %1 #%2").arg(combo.display).arg(id));
        if (refused.contains(combo.display))
            return false;
        actions.insert(id, std::move(action));
        return true;
    }
    void unregisterHotKey(quint32 id) override
    {
        calls.append(QStringLiteral("unregister #%1").arg(id));
        actions.remove(id);
    }
    int registrationCount() const override { return int(actions.size()); }

    QStringList calls;
    QStringList refused;
    QHash<quint32, std::function<void()>> actions;

private:
    quint32 m_next = 1;
};

// Reports a successful start and drops the handler, which is enough for the tap to count as
// installed. Keys reach the tap in these tests by a direct call of its handle().
class IdleKeySource : public KeyEventSource
{
public:
    bool start(Handler) override { return true; }
    void stop() override {}
    void setSwallowed(std::optional<Hotkey>, bool) override {}
};

// Keeps the callback so that a test can play a wake-up by calling wake->wake(). The journal gets
// one entry when the observation begins and one when its token is let go.
class FakeWake : public WakeObserving
{
public:
    explicit FakeWake(Journal journal)
        : m_journal(std::move(journal))
    {}
    Token observe(std::function<void()> onWake) override
    {
        m_journal->append(QStringLiteral("wake.observe"));
        wake = std::move(onWake);
        Journal journal = m_journal;
        // The int is only something for the token to own; the deleter is what matters. It holds
        // its own copy of the journal pointer, so it can still write when the token outlives this
        // fake.
        return Token(new int(0), [journal](void *p) {
            journal->append(QStringLiteral("wake.release"));
            delete static_cast<int *>(p);
        });
    }
    std::function<void()> wake;

private:
    Journal m_journal;
};

// Answers every call at once and without a device. prepare() leaves the device name as its trace,
// and the handler for a dead device is kept so that a test can call it.
class FakeCapture : public AudioCapturing
{
public:
    QCoro::Task<void> prepare(QString device) override
    {
        prepared.append(device);
        co_return;
    }
    QCoro::Task<void> start(QString, QString, std::shared_ptr<SampleBuffer>) override { co_return; }
    void setPaused(bool) override {}
    QCoro::Task<double> stop() override { co_return 0.0; }
    QCoro::Task<void> abort() override { co_return; }
    void abortSynchronously() override {}
    std::function<void()> onDeviceDied() const override { return died; }
    void setOnDeviceDied(std::function<void()> handler) override { died = std::move(handler); }
    void setOnTakeFailed(std::function<void()>) override {}

    QStringList prepared;
    std::function<void()> died;
};

// `current` and `starting` are set by the test alone. start() and stop() note the call but leave
// both as they are, so a test that needs the next phase must set it between two presses.
class FakeRecorder : public MeetingRecording, Journaling
{
public:
    using Journaling::Journaling;
    Phase phase() const override { return current; }
    bool isStarting() const override { return starting; }
    QCoro::Task<> start() override
    {
        note("recorder.start");
        co_return;
    }
    QCoro::Task<> stop() override
    {
        note("recorder.stop");
        co_return;
    }
    void recoverInterruptedMeetings() override { note("recorder.recover"); }
    void abortForTermination() override { note("recorder.abort"); }

    Phase current = Phase::idle;
    bool starting = false;
};

class FakeRetention : public MeetingRetentionSweeping, Journaling
{
public:
    using Journaling::Journaling;
    QCoro::Task<> sweep() override
    {
        note("retention.sweep");
        co_return;
    }
};

// Keeps the function it is linked with. A test calls it in the detector's place to see whether the
// answer comes from the reminder.
class FakeDetector : public MeetingDetecting, Journaling
{
public:
    using Journaling::Journaling;
    void start() override { note("detector.start"); }
    void stop() override { note("detector.stop"); }
    void setRecentReminder(std::function<std::optional<QDateTime>()> reminder) override
    {
        note("detector.link");
        recentReminder = std::move(reminder);
    }
    std::function<std::optional<QDateTime>()> recentReminder;
};

class FakeCalendar : public MeetingCalendaring, Journaling
{
public:
    using Journaling::Journaling;
    void start() override { note("calendar.start"); }
    void stop() override { note("calendar.stop"); }
};

// `last` is empty until a test sets it, and lastReminderAt() reads it anew at each call.
class FakeReminder : public CalendarReminding, Journaling
{
public:
    using Journaling::Journaling;
    void start() override { note("reminder.start"); }
    void stop() override { note("reminder.stop"); }
    std::optional<QDateTime> lastReminderAt() const override { return last; }
    std::optional<QDateTime> last;
};

// Writes each step of the start and the stop into the journal, then runs it.
class RecordingAppState : public AppState
{
public:
    // While the base constructor runs, virtual calls reach AppState's own steps and not the
    // overrides below, and the same holds in its destructor. The journal therefore shows steps
    // from startServices() and stopServices() only when they are called on the finished object.
    RecordingAppState(AppSettings &settings, AppStateOverrides overrides, Journal journal)
        : AppState(settings, std::move(overrides))
        , m_journal(std::move(journal))
    {}

// Makes an override that writes the step's name and then runs the real step. The name has to come
// first: what the step causes a fake to write then follows it, as in "observeWake",
// "wake.observe". With `override`, a step renamed in AppState stops the build here.
#define RECORDED(step)                                                                             \
    void step() override                                                                           \
    {                                                                                              \
        m_journal->append(QStringLiteral(#step));                                                  \
        AppState::step();                                                                          \
    }
    // The order of these lines has no effect; the order under test stands in startSteps and
    // stopSteps. A step of AppState without a line here still runs but leaves no entry in the
    // journal.
    RECORDED(recoverSystemMute)
    RECORDED(ensureDataFolders)
    RECORDED(loadDeviceIdentity)
    RECORDED(recoverInterruptedMeetings)
    RECORDED(prepareSearchIndex)
    RECORDED(preloadKeychain)
    RECORDED(startAccountRefresh)
    RECORDED(startUpdater)
    RECORDED(connectTapToTrust)
    RECORDED(followAudioRoutes)
    RECORDED(prewarmModels)
    RECORDED(observeWake)
    RECORDED(sweepDictationAudio)
    RECORDED(sweepMeetingAudio)
    RECORDED(startWindowPresenter)
    RECORDED(startOldAppDetector)
    RECORDED(applyShortcuts)
    RECORDED(startMeetingDetector)
    RECORDED(startCalendar)
    RECORDED(linkDetectorToReminder)
    RECORDED(startCalendarReminder)
    RECORDED(observeSettings)
    RECORDED(showStoreFallbackAlert)
    RECORDED(drainPendingOpenURLs)
    RECORDED(stopMeetingDetector)
    RECORDED(stopCalendarReminder)
    RECORDED(stopCalendar)
    RECORDED(abortMeeting)
    RECORDED(stopAccountRefresh)
    RECORDED(restoreSystemOutput)
    RECORDED(abortTake)
    RECORDED(flushClipboardRestore)
    RECORDED(removeHotkeyTap)
    RECORDED(unregisterShortcuts)
    RECORDED(stopAccessibilityPolling)
    RECORDED(removeWakeObservation)
#undef RECORDED

private:
    Journal m_journal;
};

// The data folder is read once per process.
QString dataFolder()
{
    // Static, so that every test names the same folder: code that has read the variable once would
    // not see a second one. What a test leaves in it is there for the next test, which is why some
    // clean up after themselves.
    static const TestSupport::ScratchDir folder;
    return folder.path();
}

// Holds the fakes and the overrides that lead to them. A test first changes these members and then
// calls make(), which hands a copy of the overrides to the state, so later changes to `overrides`
// don't reach it. `trusted` and `microphone` are different: the lambdas read them at each call,
// and a test may change them while the state runs.
class AppStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VELMORA_DATA_DIR", dataFolder().toUtf8());
        defaults = std::make_shared<UserDefaults>(QStringLiteral("com.velmora.app.state-test"));
        // The suite has the same name in every test, so values stored by an earlier one are
        // cleared before the settings are built on it.
        defaults->removeAll();
        settings = std::make_unique<AppSettings>(defaults);
        overrides.modelContainer = Store::makeInMemoryContainer();
        overrides.dictionaryURL = scratch.file(QStringLiteral("dictionary.json"));
        overrides.systemMuteDefaults = defaults;
        overrides.keyStore = KeyStore::inMemory();
        overrides.hotkeyService = &hotkeys;
        overrides.keyEventSource = [] { return std::make_unique<IdleKeySource>(); };
        overrides.accessibilityReading = [this] { return trusted; };
        overrides.wakeSource = wake;
        overrides.microphoneStatus = [this] { return microphone; };
        overrides.capture = &capture;
        overrides.alert = [this](const QString &title, const QString &) { alerts.append(title); };
    }

    // Stops the services while every fake is still alive. `state` is null after tests that reset
    // it themselves; after tests that already stopped it, this is a second stop, which the state
    // has to bear.
    void TearDown() override
    {
        if (state)
            state->stopServices();
        state.reset();
    }

    // Must be called before make(), since the state gets a copy of the overrides. The start and
    // stop orders below hold only with these fakes in place, because the entries with a dot come
    // from them.
    void withMeetings()
    {
        overrides.meetings.recorder = recorder;
        overrides.meetings.retention = std::make_shared<FakeRetention>(journal);
        overrides.meetings.detector = detector;
        overrides.meetings.calendar = std::make_shared<FakeCalendar>(journal);
        overrides.meetings.reminder = reminder;
    }

    // The new state is built before the assignment destroys an old one. Loops therefore reset
    // `state` at the end of each round, or two states would share the same fakes for a moment.
    AppState &make()
    {
        state = std::make_unique<RecordingAppState>(*settings, overrides, journal);
        return *state;
    }

    // Counts the settingsApplied signals from the change until the event loop has been run twice.
    // Needs a state from make(), and shows reactions only after startServices(), whose
    // observeSettings step begins the watching.
    int reactionsAfter(const std::function<void()> &change)
    {
        int reactions = 0;
        const auto connection =
            QObject::connect(state.get(), &AppState::settingsApplied, [&] { ++reactions; });
        change();
        // Reactions come through the event loop and not inside the setter. The second pass leaves
        // room for one that needs an event to queue another.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The lambda refers to a local counter, so the connection must be gone before this
        // function returns.
        QObject::disconnect(connection);
        return reactions;
    }

    TestSupport::ScratchDir scratch;
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<AppSettings> settings;
    AppStateOverrides overrides;
    // Has to stand above the fakes: members are initialised in the order of their declaration, and
    // the fakes below copy this pointer in their initialisers.
    Journal journal = std::make_shared<QStringList>();
    FakeHotkeyService hotkeys;
    std::shared_ptr<FakeWake> wake = std::make_shared<FakeWake>(journal);
    FakeCapture capture;
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>(journal);
    std::shared_ptr<FakeDetector> detector = std::make_shared<FakeDetector>(journal);
    std::shared_ptr<FakeReminder> reminder = std::make_shared<FakeReminder>(journal);
    bool trusted = true;
    MicrophonePermission::Status microphone = MicrophonePermission::Status::Denied;
    QStringList alerts;
    // Declared last and so destroyed first: the state was given plain pointers to `hotkeys` and
    // `capture`, which must outlive it.
    std::unique_ptr<AppState> state;
};

// Entries without a dot are steps of the state, those with a dot are calls that reached a fake,
// each right after the step that caused it. showStoreFallbackAlert is absent because it belongs to
// runs whose store could not be opened.
const QStringList startSteps{
    "recoverSystemMute",
    "ensureDataFolders",
    "loadDeviceIdentity",
    "recoverInterruptedMeetings",
    "recorder.recover",
    "prepareSearchIndex",
    "preloadKeychain",
    "startAccountRefresh",
    "startUpdater",
    "connectTapToTrust",
    "followAudioRoutes",
    "prewarmModels",
    "observeWake",
    "wake.observe",
    "sweepDictationAudio",
    "sweepMeetingAudio",
    "retention.sweep",
    "startWindowPresenter",
    "startOldAppDetector",
    "applyShortcuts",
    "startMeetingDetector",
    "detector.start",
    "startCalendar",
    "calendar.start",
    "linkDetectorToReminder",
    "detector.link",
    "startCalendarReminder",
    "reminder.start",
    "observeSettings",
    "drainPendingOpenURLs",
};

// Not simply the start turned round: the detector starts before the calendar and the reminder and
// also stops before them. The reminder stops ahead of the calendar it reads. "wake.release" comes
// from the token's deleter and so depends on a token being held.
const QStringList stopSteps{
    "stopMeetingDetector",   "detector.stop",       "stopCalendarReminder",
    "reminder.stop",         "stopCalendar",        "calendar.stop",
    "abortMeeting",          "recorder.abort",      "stopAccountRefresh",
    "restoreSystemOutput",   "abortTake",           "flushClipboardRestore",
    "removeHotkeyTap",       "unregisterShortcuts", "stopAccessibilityPolling",
    "removeWakeObservation", "wake.release",
};

} // namespace

TEST_F(AppStateTest, ConstructionStartsNothingAndStartRunsItsStepsInOrderOnce)
{
    withMeetings();
    AppState &app = make();
    EXPECT_TRUE(journal->isEmpty());
    EXPECT_EQ(hotkeys.registrationCount(), 0);
    EXPECT_FALSE(app.hotkeyTap().isInstalled());

    app.startServices();
    EXPECT_EQ(*journal, startSteps);
    EXPECT_TRUE(app.hotkeyTap().isInstalled());
    // The settings were cleared, so this is the default: the chords for meeting, correction and
    // note are all on.
    EXPECT_EQ(hotkeys.registrationCount(), 3);
    EXPECT_TRUE(alerts.isEmpty());

    // The detector asks the reminder when it last asked.
    const QDateTime asked = QDateTime::currentDateTimeUtc();
    // Set after the start, so the link passes only if it asks the reminder at each call; a time
    // copied while linking would be empty.
    reminder->last = asked;
    ASSERT_TRUE(detector->recentReminder);
    EXPECT_EQ(detector->recentReminder(), asked);

    journal->clear();
    app.startServices();
    EXPECT_TRUE(journal->isEmpty());
    // The list was not cleared, so three means the calls of the first start and none from the
    // second.
    EXPECT_EQ(hotkeys.calls.size(), 3) << hotkeys.calls.join(", ").toStdString();
}

TEST_F(AppStateTest, StopRunsEveryStepInOrderInEveryKindOfRun)
{
    withMeetings();
    struct Case
    {
        const char *name;
        std::function<void(AppState &)> before;
    };
    // A stop has to run all its steps whether or not a start came before, and again after an
    // earlier stop. Each row brings a new state into one of these situations.
    const Case cases[] = {
        {"after a start", [](AppState &app) { app.startServices(); }},
        {"without a start", [](AppState &) {}},
        {"a second time",
         [](AppState &app) {
             app.startServices();
             app.stopServices();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppState &app = make();
        c.before(app);
        // Drops what before() wrote, which is a whole start in the first row and a start and a
        // stop in the third.
        journal->clear();
        app.stopServices();
        // Of the 17 entries, 16 remain in the second and third rows: without a start no wake token
        // was taken, and at a second stop it is already gone.
        QStringList expected = stopSteps;
        // The wake token goes with the first stop only.
        if (QLatin1String(c.name) != QLatin1String("after a start"))
            expected.removeAll(QStringLiteral("wake.release"));
        EXPECT_EQ(*journal, expected);
        EXPECT_FALSE(app.hotkeyTap().isInstalled());
        EXPECT_EQ(hotkeys.registrationCount(), 0);
        state.reset();
    }
}

TEST_F(AppStateTest, DesignPreviewStartsNothing)
{
    overrides.isDesignPreview = true;
    AppState &app = make();
    app.startServices();
    EXPECT_TRUE(journal->isEmpty());
    EXPECT_FALSE(app.servicesStarted());
    EXPECT_EQ(hotkeys.registrationCount(), 0);
    EXPECT_FALSE(app.updater().isEnabled());
    // A preview still accepts files, but they stay pending, since the start that would hand them
    // over does nothing here.
    app.openFiles({QUrl::fromLocalFile(scratch.file(QStringLiteral("a.wav")))});
    EXPECT_EQ(app.pendingOpenURLs().size(), 1);
}

TEST_F(AppStateTest, StoreThatCannotOpenRunsInMemoryWithOneAlert)
{
    // A folder where the store file should be cannot be opened as one,
    // whoever runs the test.
    const QString store = QDir(dataFolder()).filePath(QStringLiteral("Velmora.store"));
    ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/taken")));
    // With no container given, the state opens the store in the data folder itself and so meets
    // the blocked path. The container from SetUp() would hide the case.
    overrides.modelContainer = {};
    AppState &app = make();
    EXPECT_TRUE(app.storeIsFallback());
    EXPECT_FALSE(app.persistsHistory());

    app.startServices();
    app.startServices();
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Ostrzeżenie o pamięci")});
    const qsizetype alert = journal->indexOf(QStringLiteral("showStoreFallbackAlert"));
    // The alert has its place between observing the settings and handing over pending files. Its
    // index is compared with a neighbour's, as startSteps has no entry for it.
    EXPECT_EQ(alert, journal->indexOf(QStringLiteral("observeSettings")) + 1);
    EXPECT_EQ(journal->last(), QStringLiteral("drainPendingOpenURLs"));
    // History kept in memory must not leave a search index on disk either.
    EXPECT_FALSE(QFile::exists(QDir(dataFolder()).filePath(QStringLiteral("Search.sqlite"))));
    // The state goes before the folder it tried to use. The folder has to go as well: later tests
    // share the data folder and would find the store's path blocked.
    state.reset();
    QDir(store).removeRecursively();
}

TEST_F(AppStateTest, TrustGrantedAndRevokedInstallsAndRemovesTheTap)
{
    trusted = false;
    AppState &app = make();
    app.startServices();
    EXPECT_FALSE(app.hotkeyTap().isInstalled());
    trusted = true;
    // recheck() asks the override again on the spot, so the tap can be checked on the next line
    // without a wait.
    app.accessibility().recheck();
    EXPECT_TRUE(app.hotkeyTap().isInstalled());
    trusted = false;
    app.accessibility().recheck();
    EXPECT_FALSE(app.hotkeyTap().isInstalled());
}

TEST_F(AppStateTest, CaptureIsPreparedOnlyWithTheMicrophoneAndNoTake)
{
    if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES"))
        GTEST_SKIP() << "needs an input device (scripts/with-test-services)";
    AppState &app = make();
    app.startServices();
    // Without a usable input nothing would be prepared anyway, and the empty list below would say
    // nothing about the microphone. So the test first makes sure that an input can be resolved.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return app.audioDevices().resolveInput().has_value(); }, 10000));
    app.audioDevices().onRouteChange();
    wake->wake();
    QCoreApplication::processEvents();
    EXPECT_TRUE(capture.prepared.isEmpty()) << "without the microphone";

    microphone = MicrophonePermission::Status::Authorized;
    // Lets the permissions take in the new status before the two triggers fire again.
    app.permissions().refresh();
    app.audioDevices().onRouteChange();
    wake->wake();
    // One preparation for the route change and one for the wake-up. The same two triggers gave
    // none while the microphone was denied.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return capture.prepared.size() == 2; }));
}

TEST_F(AppStateTest, EachObservedSettingGivesOneReactionAndOthersNone)
{
    AppState &app = make();
    app.startServices();
    struct Case
    {
        const char *key;
        std::function<void()> change;
        int reactions;
    };
    Hotkey other;
    other.keyCode = 58;
    // The rows run in order on one running state and build on each other. "sounds" is the
    // counterexample, a setting that is not observed. The last row switches paragraphs and the
    // notes shortcut back on, so that its writes change values set by earlier rows.
    const Case cases[] = {
        {"hotkey", [&] { settings->setHotkey(other); }, 1},
        {"ai.model", [&] { settings->setAiModel(QStringLiteral("x/y")); }, 1},
        {"ai.velmora", [&] { settings->setAiVelmora(false); }, 1},
        {"stt.velmora", [&] { settings->setSttVelmora(false); }, 1},
        {"paragraphs", [&] { settings->setParagraphs(false); }, 1},
        {"menuBarOnly", [&] { settings->setMenuBarOnly(true); }, 1},
        {"meetings.shortcut", [&] { settings->setMeetingsShortcut(false); }, 1},
        {"learning.fixShortcut", [&] { settings->setLearningFixShortcut(false); }, 1},
        {"notes.shortcut", [&] { settings->setNotesShortcut(false); }, 1},
        {"sounds", [&] { settings->setSounds(false); }, 0},
        {"three at once",
         [&] {
             // All three writes happen before the event loop runs again, so they must fall
             // together into one reaction.
             settings->setParagraphs(true);
             settings->setAiModel(QStringLiteral("a/b"));
             settings->setNotesShortcut(true);
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(reactionsAfter(c.change), c.reactions);
    }
    // Each reaction re-armed the observation.
    EXPECT_EQ(reactionsAfter([&] { settings->setParagraphs(false); }), 1);
    // Counting is not enough: the reactions must also have carried the values to the tap, the
    // dictionary and the snapshots. The model is "a/b" from the last row, which replaced "x/y",
    // and sttVelmora is still off from its own row.
    EXPECT_EQ(app.hotkeyTap().state().hotkey, other);
    EXPECT_FALSE(app.dictionary().paragraphs());
    EXPECT_EQ(app.snapshots().aiModel.get(), QStringLiteral("a/b"));
    EXPECT_FALSE(app.snapshots().sttVelmora.get());
}

TEST_F(AppStateTest, AnEqualHotkeyLeavesTheTapAlone)
{
    AppState &app = make();
    app.startServices();
    const Hotkey configured = settings->hotkey();
    // The right Alt held: a reinstalled hotkey would forget the press.
    app.hotkeyTap().handle(HotkeyTap::EventType::flagsChanged, configured.keyCode,
                           configured.modifiers, false, 1.0);
    ASSERT_TRUE(app.hotkeyTap().state().pressed);
    // Writing an equal value still brings a reaction, hence 1. The reaction has to compare the
    // hotkeys and leave the tap as it is, or the press held above would be lost.
    EXPECT_EQ(reactionsAfter([&] { settings->setHotkey(configured); }), 1);
    EXPECT_TRUE(app.hotkeyTap().state().pressed);
}

TEST_F(AppStateTest, ShortcutOffAndOnGivesTheChordBackAndTakesItWithTheSameObject)
{
    AppState &app = make();
    app.startServices();
    // The pointer and the id are kept to show below that switching off only gives up the chord:
    // the object stays, and it registers again under the same id.
    const GlobalShortcut *meeting = app.meetingShortcut();
    ASSERT_NE(meeting, nullptr);
    const quint32 id = meeting->id();
    hotkeys.calls.clear();

    reactionsAfter([&] { settings->setMeetingsShortcut(false); });
    EXPECT_FALSE(meeting->isRegistered());
    EXPECT_FALSE(hotkeys.actions.contains(id));
    reactionsAfter([&] { settings->setMeetingsShortcut(true); });
    EXPECT_EQ(app.meetingShortcut(), meeting);
    EXPECT_TRUE(meeting->isRegistered());
    EXPECT_EQ(hotkeys.calls,
              (QStringList{QStringLiteral("unregister #%1").arg(id),
                           QStringLiteral("register Ctrl+Alt+Super+M #%1").arg(id)}));

    // A chord another program holds is tried again at the next reaction.
    hotkeys.refused = {QStringLiteral("Ctrl+Alt+Super+P")};
    // The start already registered this chord, so it has to be given up first; only the new
    // attempt can meet the refusal.
    reactionsAfter([&] { settings->setLearningFixShortcut(false); });
    reactionsAfter([&] { settings->setLearningFixShortcut(true); });
    EXPECT_FALSE(app.correctionShortcut()->isRegistered());
    hotkeys.refused.clear();
    // This setting has nothing to do with shortcuts. It is used because its reaction applies them
    // again, which is when the chord that is now free gets taken.
    reactionsAfter([&] { settings->setAiVelmora(false); });
    EXPECT_TRUE(app.correctionShortcut()->isRegistered());
}

TEST_F(AppStateTest, ShortcutsRunTheirToggles)
{
    withMeetings();
    AppState &app = make();
    app.startServices();
    const auto press = [&](const GlobalShortcut *shortcut) {
        // value() returns a copy, so the action may safely change the map while it runs. For a
        // chord that isn't registered the copy is empty, and calling it throws.
        hotkeys.actions.value(shortcut->id())();
    };
    journal->clear();

    press(app.meetingShortcut());
    EXPECT_EQ(app.windowPresenter().selectedSection(), MainSection::spotkania);
    // The fake never changes its phase, so the test sets it before each press. Idle starts and
    // recording stops, while a press during finishing or starting does nothing: four presses leave
    // two entries.
    recorder->current = MeetingRecording::Phase::recording;
    press(app.meetingShortcut());
    recorder->current = MeetingRecording::Phase::finishing;
    press(app.meetingShortcut());
    recorder->current = MeetingRecording::Phase::idle;
    recorder->starting = true;
    press(app.meetingShortcut());
    EXPECT_EQ(*journal, (QStringList{"recorder.start", "recorder.stop"}));
    // The phase is idle here, so it is `starting` alone that makes the state count as recording.
    EXPECT_TRUE(app.isRecordingAnything());
}

// Every text that shows a global chord reads the state's chords: what is
// registered, the tray's entries and the fix-selection command's prompt.
TEST_F(AppStateTest, ChangingTheStoredChordsChangesEveryTextThatShowsThem)
{
    constexpr quint32 ctrlShift = GlobalShortcut::control | GlobalShortcut::shift;
    GlobalChords chords;
    chords.meeting = GlobalChords::chord(40, ctrlShift);
    chords.correction = GlobalChords::chord(15, ctrlShift);
    chords.note = GlobalChords::chord(17, GlobalShortcut::option | GlobalShortcut::command);
    // Checks the texts first, so that a failure further down points to a place that doesn't use
    // the state's chords and not to the way chords are written out.
    ASSERT_EQ(chords.meeting.display, QStringLiteral("Ctrl+Shift+K"));
    ASSERT_EQ(chords.correction.display, QStringLiteral("Ctrl+Shift+R"));
    ASSERT_EQ(chords.note.display, QStringLiteral("Alt+Super+T"));
    overrides.chords = chords;
    settings->setMeetingsShortcut(true);
    settings->setLearningFixShortcut(true);
    settings->setNotesShortcut(true);
    // No window in front: the command asks for a selection.
    const QByteArray display = qgetenv("DISPLAY");
    // The variable is missing only while the state is built, so what it sets up for finding the
    // front window has no display to use. It is back before the services start.
    qunsetenv("DISPLAY");
    AppState &app = make();
    qputenv("DISPLAY", display);
    app.startServices();

    EXPECT_EQ(app.chords(), chords);
    for (const GlobalShortcut::Combo &combo : {chords.meeting, chords.correction, chords.note}) {
        SCOPED_TRACE(combo.display.toStdString());
        // The id is not known here, so the call is compared up to the "#". The space before it is
        // part of the comparison, so a longer chord with the same beginning doesn't match.
        EXPECT_TRUE(std::any_of(hotkeys.calls.begin(), hotkeys.calls.end(),
                                [&](const QString &call) {
                                    return call.startsWith(QStringLiteral("register ") +
                                                           combo.display + QStringLiteral(" #"));
                                }))
            << hotkeys.calls.join(QLatin1Char(',')).toStdString();
    }

    const QList<MenuBarEntry> tray = MenuBarMenu::entries(AppMenuBar::state(app), {});
    EXPECT_EQ(MenuBarMenu::hint(tray[1].shortcut), chords.meeting.display);
    EXPECT_EQ(MenuBarMenu::hint(tray[2].shortcut), chords.note.display);

    // With no selection to be found, the command answers with a toast that names its own chord,
    // here the changed Ctrl+Shift+R.
    app.manualCorrection().start(QStringLiteral("akme"));
    ASSERT_TRUE(app.toasts().current().has_value());
    EXPECT_EQ(app.toasts().current()->message,
              QStringLiteral("Zaznacz słowo, które chcesz poprawić, i naciśnij Ctrl+Shift+R."));
}

TEST_F(AppStateTest, AbsentModelIsSeenAsTheDefaultOnAnotherThread)
{
    settings->setAiModel(QStringLiteral("anthropic/claude"));
    AppState &app = make();
    app.startServices();
    EXPECT_EQ(app.snapshots().aiModel.get(), QStringLiteral("anthropic/claude"));
    // Removes the key from the store directly, without going through AppSettings. The paragraphs
    // change after it is an observed one and brings the reaction that renews the snapshots.
    defaults->remove(QStringLiteral("ai.model"));
    reactionsAfter([&] { settings->setParagraphs(false); });
    QString seen;
    std::thread reader([&] { seen = app.snapshots().aiModel.get(); });
    // The thread has ended before `seen` is read, so the two threads never use it at the same
    // time.
    reader.join();
    EXPECT_EQ(seen, QStringLiteral("openai/gpt-4.1-mini"));
}

TEST_F(AppStateTest, NoRelaunchWhileAnythingRecords)
{
    withMeetings();
    recorder->current = MeetingRecording::Phase::recording;
    AppState &app = make();
    // The language controls and the permission banner share the guard.
    const std::pair<const char *, void (AppState::*)()> entries[] = {
        {"language", &AppState::relaunchForLanguage},
        {"permission", &AppState::relaunchForPermission},
    };
    // Neither function returns anything, so a relaunch that did not happen has to be shown from
    // outside: no line in the log and no quit waiting in the event loop.
    for (const auto &[name, relaunch] : entries) {
        SCOPED_TRACE(name);
        const LogCapture log;
        (app.*relaunch)();
        EXPECT_FALSE(LogCapture::contains(QStringLiteral("Relaunching")));
        // Nothing ends the loop: the timer's code comes back, not a quit's 0.
        QTimer::singleShot(200, [] { QCoreApplication::exit(5); });
        EXPECT_EQ(QCoreApplication::exec(), 5);
    }
}

TEST_F(AppStateTest, AccountLinksOpenTheAccountPanelOthersAreOnlyLogged)
{
    AppState &app = make();
    app.startServices();
    struct Case
    {
        const char *link;
        bool opens;
    };
    // Scheme and host may be in any case, since QUrl puts both in lower case, and one slash at the
    // end is accepted. The path keeps its case: "refresh" opens the panel, "Refresh" does not.
    const Case cases[] = {
        {"velmora://account/refresh", true},
        {"VELMORA://ACCOUNT/refresh/", true},
        {"velmora://account/Refresh", false},
        {"velmora://other/refresh", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        // Each row starts from no anchor and another section. Otherwise a link that is ignored
        // would be judged by what the accepted one before it left behind.
        app.windowPresenter().setSettingsAnchor(std::nullopt);
        app.windowPresenter().setSelectedSection(MainSection::pulpit);
        int opened = 0;
        const auto connection =
            QObject::connect(&app.windowPresenter(), &WindowPresenter::opened, [&] { ++opened; });
        const LogCapture log;
        app.handleDeepLink(QUrl(QString::fromLatin1(c.link)));
        QObject::disconnect(connection);
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        EXPECT_EQ(app.windowPresenter().settingsAnchor(),
                  c.opens ? std::optional(SettingsAnchor::account) : std::nullopt);
        EXPECT_EQ(app.windowPresenter().selectedSection(),
                  c.opens ? MainSection::ustawienia : MainSection::pulpit);
        EXPECT_EQ(LogCapture::contains(QStringLiteral("Ignored an unknown velmora:// link")),
                  !c.opens);
    }
}

TEST_F(AppStateTest, FilesOpenedBeforeTheStartAreHandedOverOnceInOrder)
{
    AppState &app = make();
    const QUrl a = QUrl::fromLocalFile(scratch.file(QStringLiteral("a.wav")));
    const QUrl b = QUrl::fromLocalFile(scratch.file(QStringLiteral("b.mp3")));
    const QUrl text = QUrl::fromLocalFile(scratch.file(QStringLiteral("notes.txt")));
    // All three files hold the same text, so their names alone decide which are accepted: the .wav
    // and the .mp3 are queued and the .txt is turned down.
    for (const QUrl &url : {a, b, text})
        TestSupport::writeFile(url.toLocalFile(), "not audio at all");
    // A link handed over is refused, never fetched.
    ListeningPeer peer;
    ASSERT_TRUE(peer.isListening());
    const QUrl web = peer.url(QStringLiteral("/clip.wav"));
    // Two separate calls show that the waiting list grows and keeps its order across them.
    app.openFiles({a});
    app.openFiles({b, web, text});
    EXPECT_EQ(app.pendingOpenURLs(), (QList<QUrl>{a, b, web, text}));
    EXPECT_TRUE(app.fileQueue().items().isEmpty());

    // Connected before the start, because the files are handed over inside startServices() and the
    // signal would be missed afterwards.
    QList<MainSection> opened;
    QObject::connect(&app.windowPresenter(), &WindowPresenter::opened,
                     [&](MainSection section) { opened.append(section); });
    app.startServices();
    EXPECT_TRUE(app.pendingOpenURLs().isEmpty());
    // Four files and links arrive, yet the section opens once for all of them and not once for
    // each.
    EXPECT_EQ(opened, QList<MainSection>{MainSection::plik});
    ASSERT_EQ(app.fileQueue().items().size(), 2);
    EXPECT_EQ(app.fileQueue().items()[0].url, a.toLocalFile());
    EXPECT_EQ(app.fileQueue().items()[1].url, b.toLocalFile());
    EXPECT_EQ(app.fileQueue().rejectedNames(),
              (QStringList{QStringLiteral("clip.wav"), QStringLiteral("notes.txt")}));
    // Runs what the start has queued, so that a download begun there would have had the chance to
    // connect before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(peer.connections(), 0);
}

namespace {

// Notes each job and returns the text in upper case, so that a result can't be mistaken for the
// input passed through.
class RecordedEnhancer : public TextEnhancing
{
public:
    QCoro::Task<EnhancementOutcome> enhance(QString text, EnhancementJob job) override
    {
        jobs.append(job);
        co_return EnhancementOutcome::enhanced(text.toUpper(), 5, QStringLiteral("m"));
    }
    QCoro::Task<> prewarm() override { co_return; }
    QList<EnhancementJob> jobs;
};

} // namespace

// The pieces join into one JSON object. Stored as the account cache, it makes a new state signed
// in, so the rows that use it differ only in the token they find.
const char signedInAccount[] =
    R"({"email":"ala@example.com","plan":"free","usage":{"month":"2026-12",)"
    R"("audioSeconds":0,"audioSecondsLimit":36000,"aiTokens":0,"aiTokensLimit":3}})";

// What construction decides, one row each.
TEST_F(AppStateTest, ConstructionEdgeCases)
{
    // arrange() runs before the state is built and check() on the finished state, with no start
    // unless a row makes one. Rows that change settings or overrides can do so because nothing has
    // been copied yet.
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        std::function<void(AppState &)> check;
    };
    const Case cases[] = {
        {"a fresh state holds nothing yet", [] {},
         [](AppState &app) {
             EXPECT_FALSE(app.servicesStarted());
             EXPECT_TRUE(app.pendingOpenURLs().isEmpty());
             EXPECT_FALSE(app.debugCommand().has_value());
             EXPECT_EQ(app.stats().version(), 0);
             EXPECT_EQ(app.notesTicker().version(), 0);
             EXPECT_EQ(app.meetingShortcut(), nullptr);
             EXPECT_EQ(app.windowPresenter().selectedSection(), MainSection::pulpit);
             EXPECT_EQ(app.windowPresenter().openRequest(), 0);
         }},
        {"no stored ai.model", [] {},
         [](AppState &app) {
             EXPECT_EQ(app.snapshots().aiModel.get(), QStringLiteral("openai/gpt-4.1-mini"));
             EXPECT_TRUE(app.snapshots().aiVelmora.get());
             EXPECT_TRUE(app.snapshots().sttVelmora.get());
         }},
        {"stt.velmora off", [this] { settings->setSttVelmora(false); },
         [](AppState &app) { EXPECT_FALSE(app.snapshots().sttVelmora.get()); }},
        {"a given store without an index file", [] {},
         [](AppState &app) {
             EXPECT_FALSE(app.storeIsFallback());
             EXPECT_TRUE(app.persistsHistory());
             EXPECT_FALSE(
                 QFile::exists(QDir(dataFolder()).filePath(QStringLiteral("Search.sqlite"))));
         }},
        {"a hotkey that is not JSON",
         [this] { defaults->set(QStringLiteral("hotkey"), QByteArray("{not json")); },
         [](AppState &app) { EXPECT_EQ(app.hotkeyTap().state().hotkey, Hotkey{}); }},
        {"a pinned account keeps away from the keychain",
         [this] {
             overrides.keyStore =
                 KeyStore::inMemory({{QStringLiteral("velmora-account"), QStringLiteral("t0k")}});
             overrides.pinnedAccount = AccountStore::State::signedOut();
         },
         [this](AppState &app) {
             EXPECT_EQ(&app.keyStore(), overrides.keyStore.get());
             EXPECT_EQ(app.account().state(), AccountStore::State::signedOut());
             // The key store does hold a token, yet none is given out: the pinned signed-out state
             // decides.
             const auto token = TestAwait::run(app.account().relayToken(1s));
             EXPECT_FALSE(token.value().has_value());
         }},
        {"meeting AI goes to the relay with the account's token",
         [this] {
             settings->setAccountCache(QString::fromLatin1(signedInAccount));
             // The spaces and the line break around the token must be gone from the route's key.
             // The user's own key is there too, and the expected relay route shows that the
             // account's token goes first.
             overrides.keyStore =
                 KeyStore::inMemory({{QStringLiteral("velmora-account"), QStringLiteral(" tok \n")},
                                     {QStringLiteral("openrouter"), QStringLiteral("own-key")}});
         },
         [](AppState &app) {
             const std::optional<AIRoute> route = TestAwait::run(app.meetingRoute()());
             ASSERT_TRUE(route.has_value());
             EXPECT_EQ(route->key, QStringLiteral("tok"));
             EXPECT_TRUE(route->isRelay());
         }},
        {"a token of spaces gives meeting AI no route",
         [this] {
             // The account is signed in, but trimming "   " leaves nothing, and an empty token
             // must give no route at all.
             settings->setAccountCache(QString::fromLatin1(signedInAccount));
             overrides.keyStore =
                 KeyStore::inMemory({{QStringLiteral("velmora-account"), QStringLiteral("   ")}});
         },
         [](AppState &app) { EXPECT_FALSE(TestAwait::run(app.meetingRoute()()).has_value()); }},
        {"a test host never checks for updates", [] {},
         [](AppState &app) { EXPECT_FALSE(app.updater().isEnabled()); }},
        {"an ordinary run checks for updates", [] { qunsetenv("VELMORA_TEST_HOST"); },
         [](AppState &app) {
             // Put back first so that later rows run as a test host again. The updater's answer
             // stays true, because it was settled while the state was built.
             qputenv("VELMORA_TEST_HOST", "1");
             EXPECT_TRUE(app.updater().isEnabled());
         }},
        {"a finished model download readies the meeting voice detector", [] {},
         [](AppState &app) {
             EXPECT_EQ(app.speechDetectorStatus().state(), SpeechDetectorStatus::State::missing());
             ASSERT_TRUE(app.modelStore().onDownloaded);
             // Calls the handler in the model store's place, so nothing is downloaded. Making the
             // detector ready goes on after the call returns, which is why the status is awaited.
             app.modelStore().onDownloaded();
             EXPECT_TRUE(TestSupport::waitUntil(
                 [&app] {
                     return app.speechDetectorStatus().state() ==
                            SpeechDetectorStatus::State::ready();
                 },
                 30000));
         }},
        {"a pinned voice detector status never changes",
         [this] { overrides.pinnedSpeechDetectorStatus = SpeechDetectorStatus::State::loading(); },
         [](AppState &app) {
             // The same call that makes the detector ready in the row above; with a pinned status
             // it must change nothing.
             app.modelStore().onDownloaded();
             QCoreApplication::processEvents();
             EXPECT_TRUE(app.speechDetectorStatus().isPinned());
             EXPECT_EQ(app.speechDetectorStatus().state(), SpeechDetectorStatus::State::loading());
         }},
        {"the two enhancers", [] {},
         [](AppState &app) {
             EXPECT_EQ(app.enhancer().defaultDeadline(), 3s);
             EXPECT_EQ(app.utilityEnhancer().defaultDeadline(), 15s);
         }},
        {"a shortcut press closes an open correction panel first", [] {},
         [](AppState &app) {
             // The panel lives on the stack and ends with this row, so the correction must let go
             // of its pointer and not just hide the window.
             QWidget panel;
             panel.show();
             app.manualCorrection().setPanel(&panel);
             app.hotkeyRelay().handle(HotkeyEvent{HotkeyEvents::Escape{}});
             EXPECT_FALSE(panel.isVisible());
             EXPECT_FALSE(app.manualCorrection().hasPanel());
         }},
        {"a lost input stops the take once", [] {},
         [this](AppState &app) {
             const LogCapture log;
             // The handler is in place although nothing was started, so the constructor must have
             // set it.
             ASSERT_TRUE(capture.died);
             capture.died();
             QCoreApplication::processEvents();
             EXPECT_EQ(LogCapture::all().filter(QStringLiteral("Input device died")).size(), 1);
             EXPECT_EQ(app.dictation().phase(), DictationPhase::idle);
         }},
        {"the fix selection knows a take runs", [] {},
         [](AppState &app) { EXPECT_FALSE(app.manualCorrection().isDictating()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The key store, the pinned account and the settings are fresh for every row. Other
        // overrides keep what a row gave them, so the row that expects the voice detector to be
        // missing has to stand before the one that pins its status.
        overrides.keyStore = KeyStore::inMemory();
        overrides.pinnedAccount.reset();
        defaults->removeAll();
        c.arrange();
        c.check(make());
        state.reset();
    }
}

TEST(AppStateDistill, RewritesWithTheUtilityEnhancerOnlyWhileAIIsOn)
{
    auto defaults = std::make_shared<UserDefaults>(QStringLiteral("com.velmora.app.distill-test"));
    defaults->removeAll();
    AppSettings settings(defaults);
    RecordedEnhancer enhancer;
    // With the settings cleared AI is off, so the answer is empty and the enhancer is not even
    // asked.
    EXPECT_EQ(TestAwait::run(AppState::distill(settings, enhancer, "p", "text")), std::nullopt);
    EXPECT_TRUE(enhancer.jobs.isEmpty());

    settings.setAiEnabled(true);
    EXPECT_EQ(TestAwait::run(AppState::distill(settings, enhancer, "p", "text")),
              std::optional(QStringLiteral("TEXT")));
    ASSERT_EQ(enhancer.jobs.size(), 1);
    // The prompt becomes the job's first part, and the deadline of 15 s equals the utility
    // enhancer's own default.
    EXPECT_EQ(enhancer.jobs.front(),
              (EnhancementJob{QStringLiteral("p"), AIModeKind::rewrite, 15000ms}));
}

TEST_F(AppStateTest, TheReminderSeesTheCalendarOnlyWhileItIsOn)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CalendarEvent standup;
    standup.id = QStringLiteral("standup");
    standup.title = QStringLiteral("Standup");
    // 40 s ahead, which the toast below gives as "1 min": the time left is not rounded down to 0.
    standup.start = now.addSecs(40);
    standup.end = now.addSecs(1800);
    standup.callApp = QStringLiteral("Meet");
    // Events given this way take the place of a real calendar, and access to them counts as full.
    overrides.calendarEvents = QList<CalendarEvent>{standup};
    AppState &app = make();
    EXPECT_EQ(app.meetingCalendar().access(), CalendarAccess::fullAccess);

    // The calendar is off by default: it holds and matches nothing.
    TestAwait::run(app.meetingCalendar().refresh());
    EXPECT_TRUE(app.meetingCalendar().upcoming().isEmpty());
    app.calendarReminder().tick();
    EXPECT_FALSE(app.toasts().current().has_value());

    settings->setMeetingsCalendar(true);
    TestAwait::run(app.meetingCalendar().refresh());
    // The event is found although it starts 40 s after `now`, so one that is about to begin counts
    // as current.
    EXPECT_EQ(app.meetingCalendar().currentEvent(now), standup);
    app.calendarReminder().tick();
    ASSERT_TRUE(app.toasts().current().has_value());
    EXPECT_EQ(app.toasts().current()->message,
              QStringLiteral("Za 1 min: „Standup” (Meet). Nagrać notatki?"));
    EXPECT_TRUE(app.calendarReminder().lastReminderAt().has_value());
    // Reminder and detector keep separate times: a question from the calendar leaves the
    // detector's last offer empty.
    EXPECT_FALSE(app.meetingDetector().lastOfferAt().has_value());
}
