/*
 * Starts and stops the services behind the application state and carries out its commands.
 * startServices runs its steps once in a fixed order, and stopServices shuts the running parts
 * down; in between, callbacks and settings changes come back into the same helpers, such as
 * installTap and applyShortcuts. Slow work runs as detached coroutines that nothing here waits
 * for. Meeting work goes through the places in m_meetings, which may be empty, so they are checked
 * before use. Dictation shortcuts and commands meet in one relay, whichever way the session
 * delivers them.
 */
#include "App/AppState.h"

#include "Account/AccountStore.h"
#include "App/AppRelauncher.h"
#include "App/AppUpdater.h"
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Audio/AudioCapture.h"
#include "Audio/AudioDevices.h"
#include "Audio/AudioLog.h"
#include "Audio/SystemMute.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Data/DeviceIdentity.h"
#include "Data/Retention.h"
#include "Dictation/DictationController.h"
#include "Hotkeys/GlobalShortcut.h"
#include "Hotkeys/HotkeyLog.h"
#include "Meetings/MeetingFolders.h"
#include "Meetings/MeetingRecorder.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Networking/KeyStore.h"
#include "Output/OutputLog.h"
#include "Output/TextOutput.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Clipboard/ClipboardManagerHandOff.h"
#include "Platform/Desktop/OldAppDetector.h"
#include "Platform/Desktop/Permissions.h"
#include "Platform/Portal/PortalWays.h"
#include "Support/AtomicFile.h"
#include "Support/Clock/Uptime.h"
#include "Support/ErrorText.h"
#include "Support/Settings/UserDefaults.h"
#include "Text/DictionaryStore.h"
#include "Transcription/FileTranscriptionQueue.h"
#include "Transcription/LocalModelStore.h"
#include "Transcription/WhisperEngine.h"
#include "UI/Correction/ManualCorrection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace {

// The shared pointer comes by value because the coroutine outlives the call that starts it; a
// reference to the caller's pointer would dangle after the first suspension. Expiry by age runs
// for either kind of store, the orphan sweeps only when asked for.
QCoro::Task<> sweep(std::shared_ptr<Database> database, int days, bool sweepOrphans)
{
    auto retention = Retention::run(days, *database, QDateTime::currentDateTimeUtc(),
                                    AppPaths::recordingsDirectory());
    co_await retention;
    // An in-memory store names no file, so every file would look orphaned.
    if (!sweepOrphans)
        co_return;
    auto orphans = Retention::sweepOrphans(*database, QDateTime::currentDateTimeUtc(),
                                           AppPaths::recordingsDirectory());
    co_await orphans;
    auto noteOrphans = Retention::sweepNoteOrphans(*database, QDateTime::currentDateTimeUtc(),
                                                   AppPaths::notesDirectory());
    co_await noteOrphans;
}

// Compares the index with the store and rebuilds it when they differ; the
// index answers nothing until then, and searches fall back to the store.
QCoro::Task<> prepare(std::shared_ptr<MeetingSearchIndex> index, std::shared_ptr<Database> database)
{
    // Nothing awaits this task, so an exception would pass unseen if it were not caught and logged
    // here.
    try {
        auto preparing = index->prepare(*database);
        const MeetingSearchIndex::Preparation preparation = co_await preparing;
        // An unavailable index is an expected outcome and only a warning, since searches still
        // work; exceptions go to the critical message below.
        if (preparation.outcome == MeetingSearchIndex::Preparation::Outcome::unavailable)
            qCWarning(Log::data(), "The search index is unavailable; searches use the store");
    } catch (...) {
        qCCritical(Log::data(), "Preparing the search index failed: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
    }
}

// Takes a raw pointer, so the model store has to stand until the prewarm is over.
QCoro::Task<> prewarmSpeech(LocalModelStore *models)
{
    auto prewarm = models->prewarm();
    co_await prewarm;
}

// The device id is taken by value, as the caller's string is gone by the time this coroutine
// resumes.
QCoro::Task<> prepareCapture(AudioCapturing *capture, QString device)
{
    try {
        auto preparing = capture->prepare(std::move(device));
        co_await preparing;
    } catch (...) {
        qCCritical(Log::audio(), "Audio prewarm failed: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
    }
}

QCoro::Task<void> sweepDeletedMeetingFolders(std::shared_ptr<Database> database)
{
    co_await MeetingFolders::sweepDeleted(*database, &MeetingFolders::removeOf);
}

// Starts a task and lets it run on: a QCoro task begins when called and survives its Task object.
// `start` has to be a plain function that calls a coroutine, not a coroutine itself. Callers
// capture by reference, and those references, like the lambda, are gone after this returns; what
// the work needs later must be copied into the parameters of the coroutine.
template<typename Start>
void detach(Start start)
{
    auto task = start();
    Q_UNUSED(task);
}

} // namespace

void AppState::startServices()
{
    if (m_servicesStarted || m_isDesignPreview)
        return;
    // Set before the steps, because applyShortcuts and applyShortcut do nothing while it is false.
    // stopServices leaves it set, so a state starts its services only once.
    m_servicesStarted = true;
    recoverSystemMute();
    // The data folders come before the device identity, which is loaded from the data directory.
    ensureDataFolders();
    loadDeviceIdentity();
    recoverInterruptedMeetings();
    prepareSearchIndex();
    preloadKeychain();
    startAccountRefresh();
    startUpdater();
    connectTapToTrust();
    followAudioRoutes();
    prewarmModels();
    observeWake();
    sweepDictationAudio();
    sweepMeetingAudio();
    startWindowPresenter();
    startOldAppDetector();
    // Follows connectTapToTrust on purpose: installing the tap may bring up a session trigger with
    // a chord service of its own, and the shortcuts are made on whichever service is current.
    applyShortcuts();
    // The services-menu provider has no counterpart on Linux desktops.
    startMeetingDetector();
    startCalendar();
    linkDetectorToReminder();
    startCalendarReminder();
    observeSettings();
    if (m_storeIsFallback)
        showStoreFallbackAlert();
    // Files handed in before the launch was finished have waited until now. Taking them opens a
    // window, so it comes after the window presenter is started.
    drainPendingOpenURLs();
}

void AppState::recoverSystemMute()
{
    m_systemMute->recoverAfterAbnormalExit(QDateTime::currentDateTimeUtc());
}

void AppState::ensureDataFolders()
{
    // A failure is logged and the launch goes on; the search for abandoned files below runs in
    // either case.
    try {
        AppPaths::ensureDirectories();
    } catch (const std::exception &error) {
        qCCritical(Log::data(), "Could not create the data directories: %s", error.what());
    }
    removeAbandonedFiles();
}

// A write killed midway leaves its new file beside the target; one untouched
// for a minute belongs to no write still under way (another process's too).
void AppState::removeAbandonedFiles()
{
    // The settings may lie outside the data directory, so their folder is worked out from the
    // file's path: a path of /a/b/settings.conf gives /a/b.
    const QStringList folders = {QFileInfo(m_settings.defaults().filePath()).path(),
                                 AppPaths::dataDirectory(), AppPaths::recordingsDirectory(),
                                 AppPaths::notesDirectory()};
    for (const QString &folder : folders) {
        // The count is also the condition, so a folder with nothing to remove gives 0 and leaves
        // no line in the log.
        if (const int removed = removeAbandonedWrites(folder, std::chrono::minutes(1)))
            qCInfo(Log::data(), "Removed %d unfinished writes in %s", removed,
                   qUtf8Printable(folder));
    }
}

void AppState::loadDeviceIdentity()
{
    DeviceIdentity::load(AppPaths::dataDirectory());
}

void AppState::recoverInterruptedMeetings()
{
    if (m_meetings.recorder)
        m_meetings.recorder->recoverInterruptedMeetings();
}

void AppState::prepareSearchIndex()
{
    // The check runs on the index's own queue; nothing waits for it.
    const std::shared_ptr<MeetingSearchIndex> index = m_searchIndex;
    // Both pointers are copied into the coroutine's parameters, which keeps the index and the
    // store alive until the check has ended.
    const std::shared_ptr<Database> database = m_database;
    detach([&] { return prepare(index, database); });
}

// The keychain items are read ahead so the first take finds its key in the
// cache; the account refresh that follows notices a revoked token or changed
// usage at launch and every six hours.
void AppState::preloadKeychain()
{
    m_keyStore->preload(preloadedAccounts());
}

void AppState::startAccountRefresh()
{
    m_accountStore->start();
}

void AppState::startUpdater()
{
    m_updater->start();
}

void AppState::connectTapToTrust()
{
    HotkeyTap *tap = m_tap.get();
    const QPointer<AppState> self(this);
    m_accessibility->onGranted = [this, tap, self] {
        // A grant begins by removing whatever tap was installed, so installTap puts in a new
        // source and does not meet the old one.
        tap->uninstall();
        if (!self)
            return;
        installTap();
        m_permissions->refresh();
    };
    m_accessibility->onRevoked = [this, tap, self] {
        tap->uninstall();
        if (self)
            m_permissions->refresh();
    };
    // Trust that is already there is acted on directly; the two callbacks above serve the changes
    // that come later.
    if (m_accessibility->isTrusted())
        installTap();
    else
        qCInfo(Log::hotkey(), "The X server offers no XTest or XInput2: the dictation shortcut "
                              "is not watched");
    // Started only after both callbacks are in place, so that a change reported from here on finds
    // its handler.
    m_accessibility->start();
}

QStringList AppState::preloadedAccounts()
{
    // Only the accounts listed here are read ahead, so a new key that the first take needs has to
    // be added to this list.
    return {QString::fromLatin1(KeyStore::openRouterAccount),
            QString::fromLatin1(KeyStore::elevenLabsAccount),
            QString::fromLatin1(KeyStore::velmoraAccount)};
}

// May be called repeatedly. Where the session uses a trigger or a binding the tap itself never
// counts as installed, but installTap then finds the existing trigger or binding and makes no
// second one.
void AppState::ensureHotkeyTap()
{
    if (!m_tap->isInstalled())
        installTap();
}

void AppState::installTap()
{
    // Picks the first way on offer to notice the dictation shortcut: key events read by the tap,
    // then a trigger reported by the session, then a binding. For key events, a source from the
    // overrides goes before the session's.
    if (m_overrides.keyEventSource || m_ways.shortcut.keyEvents) {
        std::unique_ptr<KeyEventSource> source =
            m_overrides.keyEventSource ? m_overrides.keyEventSource() : m_ways.shortcut.keyEvents();
        if (!m_tap->install(std::move(source)))
            qCCritical(Log::hotkey(),
                       "The dictation shortcut is not watched: the event tap failed");
        // Also returns after a failed install: the trigger and the binding are not tried as
        // substitutes.
        return;
    }
    if (m_ways.shortcut.trigger)
        startShortcutTrigger();
    else if (m_ways.shortcut.binding && !m_shortcutBinding)
        m_shortcutBinding = m_ways.shortcut.binding();
}

// The session reports the shortcut itself: its press and release reach the
// controller as the tap's events would.
void AppState::startShortcutTrigger()
{
    // A trigger that is already running is kept, since installTap can be called again, for
    // instance by a new grant of trust.
    if (m_shortcutTrigger)
        return;
    m_shortcutTrigger = m_ways.shortcut.trigger();
    // The trigger calls back at times of its own choosing, so the events check that the state
    // still exists before they touch the relay.
    const QPointer<AppState> self(this);
    ShortcutTrigger::Events events;
    events.pressed = [self](double at) {
        if (self)
            self->m_relay.handle(HotkeyEvents::Down{at});
    };
    events.released = [self](double at) {
        if (self)
            self->m_relay.handle(HotkeyEvents::Up{at, true});
    };
    if (!m_shortcutTrigger->start(m_settings.hotkey(), std::move(events))) {
        qCCritical(Log::hotkey(), "The session refused the dictation shortcut (%s)",
                   qUtf8Printable(m_ways.shortcut.id));
        // Dropping the refused trigger lets the next installTap try with a new one, where the
        // check at the top would otherwise return at once. It also sends chordService back to the
        // state's own service.
        m_shortcutTrigger.reset();
        return;
    }
    // The chords go where the dictation shortcut went.
    if (m_shortcutTrigger->chords())
        applyShortcuts();
}

SessionWaysInfo AppState::sessionWaysInfo() const
{
    // Functions are filled in below only where the session supports them; one left empty tells the
    // reader of the result that the choice does not exist.
    SessionWaysInfo info{
        m_sessionOffer.wayland, m_ways.shortcut.id, m_ways.typing.id, m_ways.clipboard.id, {}};
    if (ShortcutBinding *binding = m_shortcutBinding.get()) {
        // The chords are copied, so the lines show them as they were when this information was
        // asked for. The binding is a raw pointer and has to stand whenever the function is
        // called.
        info.bindLines = [binding, chords = m_chords](const Hotkey &hotkey) {
            return binding->lines(hotkey) + binding->chordLines(chords);
        };
        if (binding->canInstall())
            info.installBinding = [binding](const Hotkey &hotkey) {
                return binding->install(hotkey);
            };
    }
    // The choice of reading keyboard devices is given only under Wayland. It is read from and
    // written to the standard defaults directly, not through m_settings, and each call sees the
    // current value.
    if (m_sessionOffer.wayland) {
        const QString key = QString::fromLatin1(PortalWays::keyboardDevicesKey);
        info.readsKeyboardDevices = [key] { return UserDefaults::standard().boolValue(key); };
        info.setReadsKeyboardDevices = [key](bool on) { UserDefaults::standard().set(key, on); };
    }
    return info;
}

void AppState::runDictationCommand(DictationCommand command)
{
    if (DictationCommands::isChord(command)) {
        runChordCommand(command);
        return;
    }
    const DictationPhase phase = m_dictation->phase();
    // A paused take counts as running. Transcribing and enhancing do not, although the dictation
    // is not idle then either.
    const bool running = phase == DictationPhase::recording || phase == DictationPhase::paused;
    qCInfo(Log::hotkey(), "Dictation command %s while %s",
           qUtf8Printable(DictationCommands::name(command)),
           qUtf8Printable(dictationPhaseName(phase)));
    // The command is turned into the hotkey events that suit the current phase and time, and these
    // take the same relay as real key presses, so the controller needs no second path. A command
    // that yields no events changes nothing.
    for (const HotkeyEvent &event : DictationCommands::events(command, running, systemUptime()))
        m_relay.handle(event);
}

// A chord's command does what its chord does, while its setting has it on.
void AppState::runChordCommand(DictationCommand command)
{
    // Whatever is neither note nor correction is treated as the meeting command, here and in the
    // dispatch below. A further chord command would need a branch in both places, or it would
    // toggle a meeting.
    const bool on = command == DictationCommand::note         ? m_settings.notesShortcut()
                    : command == DictationCommand::correction ? m_settings.learningFixShortcut()
                                                              : m_settings.meetingsShortcut();
    qCInfo(Log::hotkey(), "Chord command %s%s", qUtf8Printable(DictationCommands::name(command)),
           on ? "" : " ignored: its shortcut is off in the settings");
    if (!on)
        return;
    if (command == DictationCommand::note)
        toggleVoiceNote();
    else if (command == DictationCommand::correction)
        startCorrection();
    else
        toggleMeetingRecording();
}

void AppState::followAudioRoutes()
{
    const QPointer<AppState> self(this);
    // A new route can change which input is resolved, so the capture is prepared again at each
    // change as well as once now.
    m_devices->onRouteChange = [self] {
        if (self)
            self->prewarmCapture();
    };
    prewarmCapture();
}

void AppState::prewarmCapture()
{
    if (!m_permissions->microphoneAuthorized())
        return;
    // A take under way uses the same capture, so it is prepared only while the dictation is idle.
    if (m_dictation->phase() != DictationPhase::idle)
        return;
    // With no input to resolve there is nothing to prepare; the next route change comes through
    // here again.
    const std::optional<AudioDevices::Input> input = m_devices->resolveInput();
    if (!input)
        return;
    AudioCapturing *capture = m_capture;
    const QString device = input->uid;
    detach([&] { return prepareCapture(capture, device); });
}

void AppState::prewarmModels()
{
    LocalModelStore *models = m_modelStore.get();
    detach([&] { return prewarmSpeech(models); });
    // The meeting voice detector serves only with a speech model there.
    if (WhisperEngine::isDownloaded()) {
        // When no model is there yet this is skipped, and the download callback set in
        // buildSpeechDetector prewarms the detector once a model arrives.
        SpeechDetectorStatus *status = m_speechDetectorStatus.get();
        detach([&] { return status->prewarm(); });
    }
}

void AppState::observeWake()
{
    // The source is made or taken from the overrides once; a later call keeps it and only replaces
    // the observation.
    if (!m_wakeSource)
        m_wakeSource =
            m_overrides.wakeSource ? m_overrides.wakeSource : std::make_shared<LogindWakeSource>();
    const QPointer<AppState> self(this);
    // The observation is held by the returned handle: it is kept in m_wakeObserver, and resetting
    // that in removeWakeObservation ends it.
    m_wakeObserver = m_wakeSource->observe([self] {
        if (!self)
            return;
        qCInfo(Log::app(), "Woke from sleep: preparing the speech model and the microphone");
        LocalModelStore *models = self->m_modelStore.get();
        detach([&] { return prewarmSpeech(models); });
        self->prewarmCapture();
    });
}

void AppState::sweepDictationAudio()
{
    const std::shared_ptr<Database> database = m_database;
    // Read when the sweep starts, so a change of the setting does not reach a sweep that is
    // already under way.
    const int days = m_settings.audioRetentionDays();
    const bool sweepOrphans = !m_storeIsFallback;
    detach([&] { return sweep(database, days, sweepOrphans); });
}

void AppState::sweepMeetingAudio()
{
    if (const std::shared_ptr<MeetingRetentionSweeping> retention = m_meetings.retention)
        detach([&] { return retention->sweep(); });
    // Folders a delete could not remove; their meetings' markers name them.
    const std::shared_ptr<Database> database = m_database;
    // Does not wait for the retention sweep above, so the two may be at work at the same time.
    detach([&] { return sweepDeletedMeetingFolders(database); });
}

void AppState::startWindowPresenter()
{
    m_windowPresenter->start();
}

void AppState::startOldAppDetector()
{
    m_oldAppDetector->start();
}

void AppState::applyShortcuts()
{
    if (!m_servicesStarted)
        return;
    // Existing shortcut objects are tied to the service they were made on. When a different
    // service is current they are released, and the three applies below make them again on the new
    // one.
    if (&chordService() != m_chordService) {
        releaseChords();
        // Assigned after releaseChords, which clears this pointer; applyShortcut dereferences it
        // when it makes a shortcut.
        m_chordService = &chordService();
    }
    applyMeetingShortcut();
    applyCorrectionShortcut();
    applyNoteShortcut();
}

void AppState::startMeetingDetector()
{
    if (m_meetings.detector)
        m_meetings.detector->start();
}

void AppState::startCalendar()
{
    if (m_meetings.calendar)
        m_meetings.calendar->start();
}

void AppState::linkDetectorToReminder()
{
    if (!m_meetings.detector)
        return;
    const QPointer<AppState> self(this);
    // The state and the reminder are looked up at each call and not captured once, so a missing
    // reminder simply reads as no recent one.
    m_meetings.detector->setRecentReminder([self]() -> std::optional<QDateTime> {
        if (!self || !self->m_meetings.reminder)
            return std::nullopt;
        return self->m_meetings.reminder->lastReminderAt();
    });
}

void AppState::startCalendarReminder()
{
    if (m_meetings.reminder)
        m_meetings.reminder->start();
}

void AppState::showStoreFallbackAlert()
{
    const QString title = QCoreApplication::translate("AppState", "Ostrzeżenie o pamięci");
    const QString text = QCoreApplication::translate(
        "AppState", "Nie udało się otworzyć bazy historii. Ta sesja działa na bazie tymczasowej, "
                    "nowe dyktowania nie zostaną zapisane.");
    if (m_overrides.alert) {
        m_overrides.alert(title, text);
        return;
    }
    // This box is modal and returns only when it is closed. Since startServices shows it before
    // its last step, files waiting to be opened are taken up after the user has answered.
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

// Every step is harmless when its service never started, so every ending
// runs all of them.
void AppState::stopServices()
{
    // The detector, the reminder and the calendar stop before the meeting is aborted, so that
    // neither of the first two offers a new recording while the recorder is going down.
    stopMeetingDetector();
    stopCalendarReminder();
    stopCalendar();
    abortMeeting();
    stopAccountRefresh();
    restoreSystemOutput();
    abortTake();
    flushClipboardRestore();
    removeHotkeyTap();
    // Serves the shortcuts made on the state's own service; those made on the session trigger's
    // service were already released by removeHotkeyTap.
    unregisterShortcuts();
    stopAccessibilityPolling();
    removeWakeObservation();
}

void AppState::stopMeetingDetector()
{
    if (m_meetings.detector)
        m_meetings.detector->stop();
}

void AppState::stopCalendarReminder()
{
    if (m_meetings.reminder)
        m_meetings.reminder->stop();
}

void AppState::stopCalendar()
{
    if (m_meetings.calendar)
        m_meetings.calendar->stop();
}

void AppState::abortMeeting()
{
    if (m_meetings.recorder)
        m_meetings.recorder->abortForTermination();
}

void AppState::stopAccountRefresh()
{
    m_accountStore->stop();
}

void AppState::restoreSystemOutput()
{
    m_systemMute->restore();
}

void AppState::abortTake()
{
    m_dictation->abortForTermination();
}

void AppState::flushClipboardRestore()
{
    // The pending restore goes first, so that the clipboard manager receives the restored content
    // and not what a take had put there in the meantime.
    m_output->flushPendingRestore();
    using ClipboardManagerHandOff::Result;
    // On Linux desktops the clipboard's content belongs to the process that offers it and is lost
    // when that process ends, unless a manager takes it over. The wait is limited to three
    // seconds, so a manager that does not respond cannot hold up the exit for longer.
    switch (ClipboardManagerHandOff::handOver(std::chrono::seconds(3))) {
    case Result::Taken:
        qCInfo(Log::output(), "Clipboard handed to the clipboard manager");
        break;
    case Result::Refused:
    case Result::TimedOut:
        qCWarning(Log::output(), "The clipboard manager did not take the clipboard");
        break;
    // With no manager running, or the clipboard owned by another program, there is nothing to hand
    // over and nothing to report.
    case Result::NoManager:
    case Result::NotOwned:
        break;
    }
}

void AppState::removeHotkeyTap()
{
    m_tap->uninstall();
    // Shortcuts made on the trigger's chord service refer to it, so they are released while the
    // trigger still stands. If the trigger has no such service, the comparison fails against the
    // state's own service and those shortcuts are left for unregisterShortcuts.
    if (m_shortcutTrigger && m_shortcutTrigger->chords() == m_chordService)
        releaseChords();
    if (m_shortcutTrigger)
        m_shortcutTrigger->stop();
    m_shortcutTrigger.reset();
}

// Prefers the chord service of a running session trigger and falls back to the state's own. The
// answer can change whenever a trigger comes or goes, so callers should not keep it without
// comparing again.
GlobalHotkeyService &AppState::chordService() const
{
    if (m_shortcutTrigger) {
        if (GlobalHotkeyService *chords = m_shortcutTrigger->chords())
            return *chords;
    }
    return m_hotkeyService;
}

// The chords give their keys back and are made again on the next apply.
void AppState::releaseChords()
{
    m_meetingShortcut.reset();
    m_correctionShortcut.reset();
    m_noteShortcut.reset();
    // Null equals no service's address, so the next applyShortcuts sees a change and chooses the
    // current service.
    m_chordService = nullptr;
}

void AppState::unregisterShortcuts()
{
    // Goes through pointers because a unique_ptr cannot be copied into an initializer list. The
    // objects themselves are kept; only their chords are given back.
    for (const std::unique_ptr<GlobalShortcut> *shortcut :
         {&m_meetingShortcut, &m_correctionShortcut, &m_noteShortcut}) {
        // A shortcut that was never made, is switched off or was refused is passed over.
        if (*shortcut && (*shortcut)->isRegistered())
            (*shortcut)->unregisterShortcut();
    }
}

void AppState::stopAccessibilityPolling()
{
    m_accessibility->stop();
}

void AppState::removeWakeObservation()
{
    m_wakeObserver.reset();
}

// One observation of the nine settings at a time: the first change of any
// of them disarms it and queues one reaction, which reads every current
// value and arms it again. Changes in between are covered by that reaction.
void AppState::observeSettings()
{
    // A list that is not empty means the observation is armed; connecting again would make one
    // change fire twice.
    if (!m_settingsObservation.isEmpty())
        return;
    const auto fire = [this] {
        // Suppose the hotkey and the AI model change one after the other. The hotkey's signal cuts
        // all nine connections and queues a reaction, the model's signal then finds nothing
        // connected, and the single reaction reads both new values.
        for (const QMetaObject::Connection &connection : std::as_const(m_settingsObservation))
            disconnect(connection);
        m_settingsObservation.clear();
        // Queued, so it runs from the event loop after the setter that raised the signal has
        // returned. With the state as context object, Qt discards the call if the state is
        // destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                applySettings();
                // Armed again only after the values are applied, so a setting changed by
                // applySettings itself does not start another round.
                observeSettings();
            },
            Qt::QueuedConnection);
    };
    // A setting that applySettings depends on must have its signal in this list; otherwise its
    // change waits until one of the others fires.
    for (const auto signal :
         {&AppSettings::hotkeyChanged, &AppSettings::aiModelChanged, &AppSettings::aiVelmoraChanged,
          &AppSettings::sttVelmoraChanged, &AppSettings::paragraphsChanged,
          &AppSettings::menuBarOnlyChanged, &AppSettings::meetingsShortcutChanged,
          &AppSettings::learningFixShortcutChanged, &AppSettings::notesShortcutChanged})
        m_settingsObservation.append(connect(&m_settings, signal, this, fire));
}

void AppState::applySettings()
{
    syncTapHotkey();
    m_snapshots->aiModel.set(m_settings.aiModel());
    m_snapshots->aiVelmora.set(m_settings.aiVelmora());
    m_snapshots->sttVelmora.set(m_settings.sttVelmora());
    // This runs after a change to any of the observed settings, so the dictionary is touched only
    // when its own value really differs.
    if (m_settings.paragraphs() != m_dictionary->paragraphs())
        m_dictionary->setParagraphs(m_settings.paragraphs());
    m_windowPresenter->applyDockPolicy();
    applyShortcuts();
    // Emitted last, so that listeners find the tap, the snapshots, the dictionary and the
    // shortcuts already up to date.
    Q_EMIT settingsApplied();
}

void AppState::applyMeetingShortcut()
{
    applyShortcut(m_meetingShortcut, m_chords.meeting, m_settings.meetingsShortcut(),
                  &AppState::toggleMeetingRecording);
}

void AppState::applyCorrectionShortcut()
{
    applyShortcut(m_correctionShortcut, m_chords.correction, m_settings.learningFixShortcut(),
                  &AppState::startCorrection);
}

void AppState::applyNoteShortcut()
{
    applyShortcut(m_noteShortcut, m_chords.note, m_settings.notesShortcut(),
                  &AppState::toggleVoiceNote);
}

// A shortcut object is made the first time its setting allows it and kept:
// off only gives the chord back, on takes it again with the same id. A
// refused chord is tried again at the next reaction.
void AppState::applyShortcut(std::unique_ptr<GlobalShortcut> &field,
                             const GlobalShortcut::Combo &combo, bool enabled,
                             void (AppState::*action)())
{
    // Before the services start m_chordService may still be null, and making a shortcut below
    // dereferences it.
    if (!m_servicesStarted)
        return;
    if (!enabled) {
        if (field && field->isRegistered())
            field->unregisterShortcut();
        return;
    }
    if (!field) {
        const QPointer<AppState> self(this);
        // The service is fixed when the object is made, which is why a change of service has to go
        // through releaseChords. The action is a pointer to a member function, so this one helper
        // serves all three shortcuts.
        field = std::make_unique<GlobalShortcut>(
            combo,
            [self, action] {
                if (self)
                    (self.data()->*action)();
            },
            *m_chordService);
    }
    // Runs at every apply, also for a shortcut that already holds its chord, so registerShortcut
    // has to accept being called again.
    field->registerShortcut();
}

void AppState::startCorrection()
{
    m_manualCorrection->start();
}

void AppState::toggleMeetingRecording()
{
    const std::shared_ptr<MeetingRecording> recorder = m_meetings.recorder;
    if (!recorder) {
        qCInfo(Log::app(), "Meeting shortcut pressed: meeting recording is not part of this build");
        return;
    }
    // One press starts from idle or stops a recording. While the previous meeting is finishing,
    // the press is ignored without a message.
    switch (recorder->phase()) {
    case MeetingRecording::Phase::recording:
        detach([&] { return recorder->stop(); });
        return;
    case MeetingRecording::Phase::finishing:
        return;
    case MeetingRecording::Phase::idle:
        // The phase still reads idle while a start is under way, so a quick second press is caught
        // here and does not call start again.
        if (recorder->isStarting())
            return;
        m_windowPresenter->openMain(MainSection::spotkania);
        detach([&] { return recorder->start(); });
        return;
    }
}

void AppState::toggleVoiceNote()
{
    toggleVoiceNote(*m_dictation, *m_toasts);
}

// Works only on the coordinator and the toasts it is given, which keeps the decision apart from
// the state's own members.
void AppState::toggleVoiceNote(RecorderCoordinator &coordinator, ToastPresenting &toasts)
{
    switch (coordinator.phase()) {
    case DictationPhase::idle:
        detach([&] { return coordinator.start(TakeDestination::newNote()); });
        return;
    case DictationPhase::recording:
    case DictationPhase::paused:
        // A paused take is stopped by the shortcut, not resumed.
        detach([&] { return coordinator.stop(); });
        return;
    case DictationPhase::transcribing:
    case DictationPhase::enhancing:
        // No new take begins while the last one is being processed. The user is told so, unlike
        // with the meeting shortcut, which ignores a press during finishing.
        toasts.showInfo(QCoreApplication::translate(
            "AppState", "Velmora jeszcze przepisuje poprzednie nagranie. Spróbuj za chwilę."));
        return;
    }
}

bool AppState::isRecordingAnything() const
{
    // Any phase but idle counts, so a take that is only being transcribed or enhanced also holds
    // back a relaunch.
    if (m_dictation->phase() != DictationPhase::idle)
        return true;
    if (!m_meetings.recorder)
        return false;
    // Finishing counts as recording too, and isStarting is asked separately because the phase is
    // still idle during a start.
    return m_meetings.recorder->phase() != MeetingRecording::Phase::idle ||
           m_meetings.recorder->isStarting();
}

bool AppState::mayRelaunch() const
{
    // A relaunch refused because something records is silent.
    return !m_isDesignPreview && !isRecordingAnything();
}

void AppState::relaunchForLanguage()
{
    if (!mayRelaunch())
        return;
    qCInfo(Log::app(), "Relaunching for a new app language");
    // The new copy opens where the user was: the language is chosen on a
    // page. During the guide it starts the guide again instead.
    const QWidget *main = WindowPresenter::mainWindow();
    // The section is passed on only when the guide is done and the main window exists and is
    // visible. In the other cases, such as a hidden window, the list of arguments is empty.
    AppRelauncher::relaunch(QCoreApplication::applicationFilePath(),
                            m_settings.onboardingDone() && main && main->isVisible()
                                ? AppRelauncher::openingOn(m_windowPresenter->selectedSection())
                                : QStringList());
}

void AppState::relaunchForPermission()
{
    if (!mayRelaunch())
        return;
    qCInfo(Log::app(), "Relaunching for the accessibility permission");
    AppRelauncher::relaunch();
}

void AppState::handleDeepLink(const QUrl &url)
{
    // The account store decides whether the link is one of its own; a link it does not accept
    // leaves the window as it is.
    if (!m_accountStore->handleDeepLink(url)) {
        qCInfo(Log::app(), "Ignored an unknown velmora:// link");
        return;
    }
    // The anchor is set before the section opens, so it is already in place when the settings come
    // up.
    m_windowPresenter->setSettingsAnchor(SettingsAnchor::account);
    m_windowPresenter->openMain(MainSection::ustawienia);
}

void AppState::openFiles(const QList<QUrl> &urls)
{
    // Every request goes through the pending list. Once the services run it is drained at once;
    // before that it collects, and the last step of startServices takes it up.
    m_pendingOpenURLs.append(urls);
    Q_EMIT pendingOpenURLsChanged();
    if (m_servicesStarted)
        drainPendingOpenURLs();
}

void AppState::drainPendingOpenURLs()
{
    if (m_pendingOpenURLs.isEmpty())
        return;
    // The list is emptied before the signal and the window, so a call that arrives because of
    // either finds nothing left and no file is queued twice.
    const QList<QUrl> urls = std::exchange(m_pendingOpenURLs, {});
    Q_EMIT pendingOpenURLsChanged();
    QStringList paths;
    // A local file URL for /tmp/a.wav is queued as the path /tmp/a.wav; any other URL is queued as
    // its full text.
    for (const QUrl &url : urls)
        paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    m_fileQueue->add(paths);
    m_windowPresenter->openMain(MainSection::plik);
}
