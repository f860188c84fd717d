#include "App/AppState.h"

#include "App/AppPaths.h"
#include "App/AppSettings.h"
#include "App/Log.h"
#include "Audio/SystemMute.h"
#include "Data/DataLog.h"
#include "Data/Database.h"
#include "Data/Retention.h"
#include "Dictation/DictationController.h"
#include "Hotkeys/AccessibilityWatcher.h"
#include "Hotkeys/GlobalShortcut.h"
#include "Hotkeys/HotkeyLog.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Output/TextOutput.h"
#include "Platform/Input/X11HotkeyService.h"
#include "Platform/Input/XInputKeySource.h"
#include "Support/ErrorText.h"
#include "Text/DictionaryStore.h"
#include "Transcription/LocalModelStore.h"

#include <QCoreApplication>

namespace {

const GlobalShortcut::Combo noteCombo{
    45, GlobalShortcut::control | GlobalShortcut::option | GlobalShortcut::command,
    QStringLiteral("Ctrl+Alt+Super+N")};

// The display's hot-key registrations, shared by every shortcut of the program.
GlobalHotkeyService &hotkeyService()
{
    static X11HotkeyService service;
    return service;
}

QCoro::Task<> sweep(std::shared_ptr<Database> database, int days, bool sweepOrphans)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto retention = Retention::run(days, *database, now, AppPaths::recordingsDirectory());
    co_await retention;
    // An in-memory store names no file, so every file would look orphaned.
    if (!sweepOrphans)
        co_return;
    auto orphans = Retention::sweepOrphans(*database, now, AppPaths::recordingsDirectory());
    co_await orphans;
    auto noteOrphans = Retention::sweepNoteOrphans(*database, now, AppPaths::notesDirectory());
    co_await noteOrphans;
}

// Compares the index with the store and rebuilds it when they differ; the
// index answers nothing until then, and searches fall back to the store.
QCoro::Task<> prepare(std::shared_ptr<MeetingSearchIndex> index, std::shared_ptr<Database> database)
{
    try {
        auto preparing = index->prepare(*database);
        const MeetingSearchIndex::Preparation preparation = co_await preparing;
        if (preparation.outcome == MeetingSearchIndex::Preparation::Outcome::unavailable)
            qCWarning(Log::data(), "The search index is unavailable; searches use the store");
    } catch (...) {
        qCCritical(Log::data(), "Preparing the search index failed: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
    }
}

} // namespace

void AppState::startServices()
{
    if (m_servicesStarted)
        return;
    m_servicesStarted = true;
    m_systemMute->recoverAfterAbnormalExit(QDateTime::currentDateTimeUtc());
    try {
        AppPaths::ensureDirectories();
    } catch (const std::exception &error) {
        qCCritical(Log::app(), "Data folders could not be created: %s", error.what());
    }
    runSweeps();
    prepareSearchIndex();

    m_accessibility->onGranted = [this] {
        m_tap->uninstall();
        installTap();
    };
    m_accessibility->onRevoked = [this] { m_tap->uninstall(); };
    if (m_accessibility->isTrusted())
        installTap();
    else
        qCInfo(Log::hotkey(), "Accessibility is off: the dictation shortcut is watched once the "
                              "desktop turns it on");
    m_accessibility->start();

    auto prewarm = m_modelStore->prewarm();
    Q_UNUSED(prewarm);
    applyNoteShortcut();
}

void AppState::stopServices()
{
    if (!m_servicesStarted || m_servicesStopped)
        return;
    m_servicesStopped = true;
    m_dictation->abortForTermination();
    m_output->flushPendingRestore();
    m_systemMute->restore();
    m_tap->uninstall();
    m_accessibility->stop();
    if (m_noteShortcut)
        m_noteShortcut->unregisterShortcut();
}

void AppState::installTap()
{
    if (!m_tap->install(std::make_unique<XInputKeySource>()))
        qCCritical(Log::hotkey(), "The dictation shortcut is not watched: the event tap failed");
}

void AppState::runSweeps()
{
    auto task = sweep(m_database, m_settings.audioRetentionDays(), persistsHistory());
    Q_UNUSED(task);
}

void AppState::prepareSearchIndex()
{
    auto task = prepare(m_searchIndex, m_database);
    Q_UNUSED(task);
}

void AppState::applySettings()
{
    const std::optional<Hotkey> current = m_tap->state().hotkey;
    const Hotkey stored = m_settings.hotkey();
    // No shortcut means one is being recorded; it is not overridden then.
    if (current && *current != stored)
        m_tap->setHotkey(stored);
    if (m_settings.paragraphs() != m_dictionary->paragraphs())
        m_dictionary->setParagraphs(m_settings.paragraphs());
    m_snapshots->aiModel.set(m_settings.aiModel());
    m_snapshots->aiVelmora.set(m_settings.aiVelmora());
    m_snapshots->sttVelmora.set(m_settings.sttVelmora());
}

void AppState::observeSettings()
{
    for (const auto signal : {&AppSettings::hotkeyChanged, &AppSettings::paragraphsChanged,
                              &AppSettings::aiModelChanged, &AppSettings::aiVelmoraChanged,
                              &AppSettings::sttVelmoraChanged})
        connect(&m_settings, signal, this, &AppState::applySettings);
    connect(&m_settings, &AppSettings::notesShortcutChanged, this, &AppState::applyNoteShortcut);
}

void AppState::applyNoteShortcut()
{
    if (!m_servicesStarted || m_servicesStopped)
        return;
    if (!m_settings.notesShortcut()) {
        if (m_noteShortcut)
            m_noteShortcut->unregisterShortcut();
        return;
    }
    if (!m_noteShortcut)
        m_noteShortcut = std::make_unique<GlobalShortcut>(
            noteCombo, [this] { toggleVoiceNote(); }, hotkeyService());
    m_noteShortcut->registerShortcut();
}

void AppState::toggleVoiceNote()
{
    toggleVoiceNote(*m_dictation, *m_toasts);
}

void AppState::toggleVoiceNote(RecorderCoordinator &coordinator, ToastPresenting &toasts)
{
    switch (coordinator.phase()) {
    case DictationPhase::idle: {
        auto starting = coordinator.start(TakeDestination::newNote());
        Q_UNUSED(starting);
        return;
    }
    case DictationPhase::recording:
    case DictationPhase::paused: {
        auto stopping = coordinator.stop();
        Q_UNUSED(stopping);
        return;
    }
    case DictationPhase::transcribing:
    case DictationPhase::enhancing:
        toasts.showInfo(QCoreApplication::translate(
            "AppState", "Velmora jeszcze przepisuje poprzednie nagranie. Spróbuj za chwilę."));
        return;
    }
}
