#pragma once

#include "Meetings/Audio/SystemAudioCheck.h"
#include "Meetings/Calendar/CalendarAccess.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Main/SettingsLevel.h"
#include "UI/Meetings/MCPSettingsRow.h"
#include "UI/Meetings/SystemAudioCheckRow.h"

#include <functional>
#include <optional>

class AppSettings;
class GlassRow;
class GlassSegmentedPicker;
class GlassToggleRow;
class MeetingCalendar;
class MeetingLiveState;
class QVBoxLayout;

struct MeetingsSettingsServices
{
    AppSettings &settings;
    MeetingCalendar &calendar;
    // Outlives the panel.
    MeetingLiveState *recorder;
    SystemAudioCheckRow::Check audioCheck;
    // The meeting chord as the desktop writes it ("Ctrl+Alt+Super+M").
    QString shortcutText;
    QString executablePath;
    MCPSettingsRow::CopyText copyText;
    bool isDesignPreview = false;
    std::optional<SystemAudioCheck::Outcome> previewAudioCheck;
    std::function<void()> openCalendarSettings;
    std::function<void()> openOnlineAccounts;
};

// The meetings section of the settings page at one of its two levels:
// every control writes its setting at once.
class MeetingsSettingsPanel : public GlassPanel
{
    Q_OBJECT

public:
    MeetingsSettingsPanel(MeetingsSettingsServices services, SettingsLevel level,
                          QWidget *parent = nullptr);

    // Why the calendar cannot be read, or nothing.
    static std::optional<QString> calendarStatusText(CalendarAccess access);

    SettingsLevel level() const { return m_level; }
    // Replaces the row set; the audio check starts again at idle.
    void setLevel(SettingsLevel level);

    // The rows as built now, by their title (tests and the preview).
    GlassRow *row(const QString &title) const;
    GlassSegmentedPicker *retentionPicker() const { return m_retention; }
    GlassSegmentedPicker *reminderPicker() const { return m_reminderMinutes; }
    QWidget *reminderRow() const { return m_reminderRow; }
    QWidget *calendarStatus() const { return m_calendarStatus; }
    QString calendarStatusShown() const { return m_calendarStatusText; }
    SystemAudioCheckRow *audioCheckRow() const { return m_audioCheck; }
    MCPSettingsRow *mcpRow() const { return m_mcp; }

private:
    void build();
    void buildBasic(QVBoxLayout *rows);
    void buildAdvanced(QVBoxLayout *rows);
    QWidget *buildCalendar();
    GlassToggleRow *toggle(const QString &title, const QString &subtitle, const QString &symbol,
                           bool (AppSettings::*read)() const, void (AppSettings::*write)(bool),
                           void (AppSettings::*changed)());
    void refreshCalendar();
    void setCalendarLink(bool on);

    MeetingsSettingsServices m_services;
    SettingsLevel m_level;
    QWidget *m_set = nullptr;
    GlassSegmentedPicker *m_retention = nullptr;
    GlassSegmentedPicker *m_reminderMinutes = nullptr;
    QWidget *m_reminderRow = nullptr;
    GlassToggleRow *m_calendarToggle = nullptr;
    QVBoxLayout *m_calendarColumn = nullptr;
    QWidget *m_calendarStatus = nullptr;
    QString m_calendarStatusText;
    SystemAudioCheckRow *m_audioCheck = nullptr;
    MCPSettingsRow *m_mcp = nullptr;
};
