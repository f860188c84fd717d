#pragma once

#include "App/Settings/WindowBackgroundStyle.h"
#include "Audio/AudioInputSelection.h"
#include "Data/TrendMode.h"
#include "Enhancement/AIMode.h"
#include "Hotkeys/Hotkey.h"
#include "Meetings/MeetingAudioRetention.h"
#include "Output/OutputSettings.h"
#include "Transcription/STTEngine.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class UserDefaults;

// The application's preferences, each a typed view of one key of a
// UserDefaults store. Nothing is cached: every getter reads the store (the
// default while the key is absent or unusable), every setter writes through
// and emits that property's own change signal, also when the value is the
// same. Lives on the main thread; other threads read the store directly.
class AppSettings : public QObject
{
    Q_OBJECT

public:
    // Views `defaults`, which must outlive this object.
    explicit AppSettings(UserDefaults &defaults, QObject *parent = nullptr);
    // Views and keeps `defaults` (an isolated run's own suite).
    explicit AppSettings(std::shared_ptr<UserDefaults> defaults, QObject *parent = nullptr);
    ~AppSettings() override;

    UserDefaults &defaults() const { return *m_defaults; }
    // Why the last write of the store failed, by whichever writer; nothing
    // once a later one succeeded. saveErrorChanged follows each failure and
    // the end of one, on this object's thread.
    std::optional<QString> saveError() const;

    // The dictation shortcut: the one the user chose, else the default in
    // force (right Alt alone, right Ctrl where right Alt is AltGr).
    Hotkey hotkey() const;
    void setHotkey(const Hotkey &value);
    // The shortcut in force while the user chose none. Not stored: it
    // follows the keyboard layout; a change notifies `hotkeyChanged` when it
    // changes what hotkey() reads.
    Hotkey defaultHotkey() const { return m_defaultHotkey; }
    void setDefaultHotkey(const Hotkey &value);

    // "language": a language code, or "auto" to detect it.
    QString language() const;
    void setLanguage(const QString &value);
    // The code to transcribe in; nothing for "auto".
    std::optional<QString> transcriptionLanguage() const;

    STTEngine sttEngine() const;
    void setSttEngine(STTEngine value);
    bool sttVelmora() const;
    void setSttVelmora(bool value);
    bool livePreview() const;
    void setLivePreview(bool value);

    bool aiEnabled() const;
    void setAiEnabled(bool value);
    QString aiModel() const;
    void setAiModel(const QString &value);
    bool aiVelmora() const;
    void setAiVelmora(bool value);

    AudioInputSelection micSelection() const;
    void setMicSelection(const AudioInputSelection &value);
    bool sounds() const;
    void setSounds(bool value);
    bool muteWhileRecording() const;
    void setMuteWhileRecording(bool value);
    bool restoreClipboard() const;
    void setRestoreClipboard(bool value);
    bool trailingSpace() const;
    void setTrailingSpace(bool value);
    // What a delivery of dictated text appends and restores.
    OutputSettings outputSettings() const;
    bool paragraphs() const;
    void setParagraphs(bool value);
    bool saveHistory() const;
    void setSaveHistory(bool value);

    bool learningEnabled() const;
    void setLearningEnabled(bool value);
    bool learningNotifications() const;
    void setLearningNotifications(bool value);
    QStringList learningExcludedApps() const;
    void setLearningExcludedApps(const QStringList &value);
    bool learningFixShortcut() const;
    void setLearningFixShortcut(bool value);

    bool menuBarOnly() const;
    void setMenuBarOnly(bool value);
    // "ui.closeNoticeShown": the first close of the main window on a desktop
    // without a tray said how Velmora keeps running and how to quit it.
    bool closeNoticeShown() const;
    void setCloseNoticeShown(bool value);
    WindowBackgroundStyle windowBackground() const;
    void setWindowBackground(WindowBackgroundStyle value);
    // Percent, 0...40 (clamped on read and write).
    int backgroundDim() const;
    void setBackgroundDim(int value);
    // Percent, 0...50 (clamped on read and write).
    int panelSmoke() const;
    void setPanelSmoke(int value);
    // Both tone values, clamped.
    WindowTone windowTone() const;

    // Days dictation audio is kept; 0 keeps it forever.
    int audioRetentionDays() const;
    void setAudioRetentionDays(int value);

    QString onboardingStep() const;
    void setOnboardingStep(const QString &value);
    bool onboardingDone() const;
    void setOnboardingDone(bool value);

    int dashboardRange() const;
    void setDashboardRange(int value);
    TrendMode dashboardMode() const;
    void setDashboardMode(TrendMode value);
    TrendMetric dashboardMetric() const;
    void setDashboardMetric(TrendMetric value);

    // Assigning nothing removes the key.
    std::optional<QDateTime> supportCardHiddenUntil() const;
    void setSupportCardHiddenUntil(const std::optional<QDateTime> &value);

    std::optional<QByteArray> openRouterModelsCache() const;
    void setOpenRouterModelsCache(const std::optional<QByteArray> &value);
    std::optional<QDateTime> openRouterModelsCachedAt() const;
    void setOpenRouterModelsCachedAt(const std::optional<QDateTime> &value);
    // Reads "openRouter.modelsCache" from the store on every call, from any
    // thread, without this object (it need not outlive it).
    std::function<std::optional<QByteArray>()> openRouterModelsCacheReader() const;

    bool meetingsAutoDetect() const;
    void setMeetingsAutoDetect(bool value);
    bool meetingsConsentReminder() const;
    void setMeetingsConsentReminder(bool value);
    MeetingAudioRetention meetingAudioRetention() const;
    void setMeetingAudioRetention(MeetingAudioRetention value);
    bool meetingsShortcut() const;
    void setMeetingsShortcut(bool value);
    bool notesShortcut() const;
    void setNotesShortcut(bool value);
    bool meetingsCloudTranscript() const;
    void setMeetingsCloudTranscript(bool value);
    bool meetingsAICorrection() const;
    void setMeetingsAICorrection(bool value);
    bool meetingsCalendar() const;
    void setMeetingsCalendar(bool value);
    bool meetingsCalendarReminder() const;
    void setMeetingsCalendarReminder(bool value);
    // One of 0, 1, 2, 5; anything else reads and is written as 1.
    int meetingsCalendarReminderMinutes() const;
    void setMeetingsCalendarReminderMinutes(int value);
    bool meetingsCalendarPromptDismissed() const;
    void setMeetingsCalendarPromptDismissed(bool value);
    bool meetingsVoiceProcessing() const;
    void setMeetingsVoiceProcessing(bool value);
    bool meetingsMCP() const;
    void setMeetingsMCP(bool value);

    // The signed-in account as JSON text; assigning nothing removes the key.
    std::optional<QString> accountCache() const;
    void setAccountCache(const std::optional<QString> &value);
    // Stored as seconds since 1970; assigning nothing removes the key.
    std::optional<QDateTime> accountRefreshedAt() const;
    void setAccountRefreshedAt(const std::optional<QDateTime> &value);

    // The AI mode list over "ai.modes", "ai.activeModeID" and the read-only
    // legacy "ai.prompt" (AppSettingsModes.cpp). Every operation reads the
    // list afresh, changes the copy and assigns the whole list back.
    QList<AIMode> aiModes() const;
    void setAiModes(const QList<AIMode> &value);
    QUuid aiActiveModeID() const;
    void setAiActiveModeID(const QUuid &value);
    AIMode activeMode() const;
    std::optional<AIMode> mode(const QUuid &id) const;
    AIMode addMode(const AIMode &mode);
    void updateMode(const AIMode &mode);
    std::optional<AIMode> duplicateMode(const QUuid &id);
    void moveMode(const QUuid &id, int offset);
    bool deleteMode(const QUuid &id);
    void restoreDefaultModes();
    static QList<AIMode> initialModes(const std::optional<QString> &legacyPrompt);
    static std::optional<AIMode> migratedPrompt(const std::optional<QString> &legacyPrompt);

Q_SIGNALS:
    void saveErrorChanged();
    void aiModesChanged();
    void aiActiveModeIDChanged();
    void hotkeyChanged();
    void languageChanged();
    void sttEngineChanged();
    void sttVelmoraChanged();
    void livePreviewChanged();
    void aiEnabledChanged();
    void aiModelChanged();
    void aiVelmoraChanged();
    void micSelectionChanged();
    void soundsChanged();
    void muteWhileRecordingChanged();
    void restoreClipboardChanged();
    void trailingSpaceChanged();
    void paragraphsChanged();
    void saveHistoryChanged();
    void learningEnabledChanged();
    void learningNotificationsChanged();
    void learningExcludedAppsChanged();
    void learningFixShortcutChanged();
    void menuBarOnlyChanged();
    void closeNoticeShownChanged();
    void windowBackgroundChanged();
    void backgroundDimChanged();
    void panelSmokeChanged();
    void audioRetentionDaysChanged();
    void onboardingStepChanged();
    void onboardingDoneChanged();
    void dashboardRangeChanged();
    void dashboardModeChanged();
    void dashboardMetricChanged();
    void supportCardHiddenUntilChanged();
    void openRouterModelsCacheChanged();
    void openRouterModelsCachedAtChanged();
    void meetingsAutoDetectChanged();
    void meetingsConsentReminderChanged();
    void meetingAudioRetentionChanged();
    void meetingsShortcutChanged();
    void notesShortcutChanged();
    void meetingsCloudTranscriptChanged();
    void meetingsAICorrectionChanged();
    void meetingsCalendarChanged();
    void meetingsCalendarReminderChanged();
    void meetingsCalendarReminderMinutesChanged();
    void meetingsCalendarPromptDismissedChanged();
    void meetingsVoiceProcessingChanged();
    void meetingsMCPChanged();
    void accountCacheChanged();
    void accountRefreshedAtChanged();

private:
    using Notify = void (AppSettings::*)();

    bool flag(const char *key, bool fallback) const;
    void setFlag(const char *key, bool value, Notify notify);
    qint64 integer(const char *key, qint64 fallback) const;
    void setInteger(const char *key, qint64 value, Notify notify);
    QString text(const char *key, const QString &fallback) const;
    void setText(const char *key, const QString &value, Notify notify);
    template<typename E>
    E named(const char *key, E fallback) const;
    template<typename E>
    void setNamed(const char *key, E value, Notify notify);
    std::optional<QByteArray> json(const char *key) const;
    void setJson(const char *key, const std::optional<QByteArray> &encoded, Notify notify);
    std::optional<QDateTime> dateObject(const char *key) const;
    void setDateObject(const char *key, const std::optional<QDateTime> &value, Notify notify);
    // Writes `value` (an invalid one removes the key), then notifies.
    void write(const char *key, const QVariant &value, Notify notify);

    std::shared_ptr<UserDefaults> m_defaults;
    int m_saveErrorObserver = -1;
    Hotkey m_defaultHotkey = Hotkey::defaultHotkey();
};

// A change counter that pages reload on: `version` notifies only when it
// takes a new value.
class StatsTicker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    int version() const { return m_version; }
    void setVersion(int value);

Q_SIGNALS:
    void versionChanged();

private:
    int m_version = 0;
};
