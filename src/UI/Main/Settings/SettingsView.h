#pragma once

#include "App/Settings/WindowBackgroundStyle.h"
#include "UI/Main/PageContext.h"
#include "UI/Main/Settings/SettingsPageServices.h"
#include "UI/Main/SettingsLevel.h"

#include <QPointer>
#include <QWidget>

class AppLanguageRow;
class ExcludedAppsRow;
class GlassPanel;
class GlassSegmentedPicker;
class GlassToggleRow;
class HotkeyRecorderView;
class LaunchAtLoginRow;
class MicrophoneRow;
class OnboardingResetRow;
class RetentionRow;
class SpringValue;
class ToneSliderRow;
class ToolPage;
class ToolStatusLine;
class UpdatesRow;
class VersionFooter;

// The settings page: the everyday choices with the account panel on top at
// the basic level, the finer ones at the advanced level, and the version
// footer under both. Every control writes its setting at once; the page's
// own state is the level alone. An account request of the window
// presenter brings the basic level and its account panel into view.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    SettingsView(const PageContext &context, SettingsPageServices services,
                 QWidget *parent = nullptr);

    // The order of the backdrop picker's segments.
    static const QList<WindowBackgroundStyle> &backgroundOrder();

    SettingsLevel level() const { return m_level; }
    void setLevel(SettingsLevel level);

    ToolPage *page() const { return m_page; }
    SettingsLevelPicker *levelPicker() const { return m_levelPicker; }
    // The toggle titled `title` on the level shown, if any.
    GlassToggleRow *toggle(const QString &title) const;
    // Whether `widget` is drawn greyed out (disabled, half transparent).
    static bool isDimmed(const QWidget *widget);
    // The learning switch's subtitle: where what it learns goes.
    static QString learningSubtitle(bool aiEnabled);

    // Basic level (null at the advanced level).
    QWidget *accountAnchor() const { return m_accountAnchor; }
    HotkeyRecorderView *hotkeyRecorder() const { return m_hotkeyRecorder; }
    GlassSegmentedPicker *backgroundPicker() const { return m_backgroundPicker; }
    MicrophoneRow *microphoneRow() const { return m_microphone; }
    ToolStatusLine *lidNotice() const { return m_lidNotice; }
    RetentionRow *retentionRow() const { return m_retention; }
    AppLanguageRow *languageRow() const { return m_language; }
    LaunchAtLoginRow *loginRow() const { return m_login; }
    UpdatesRow *updatesRow() const { return m_updates; }
    // Advanced level (null at the basic level).
    ToneSliderRow *dimSlider() const { return m_dim; }
    ToneSliderRow *smokeSlider() const { return m_smoke; }
    QWidget *learningGroup() const { return m_learningGroup; }
    ToolStatusLine *learningOffNotice() const { return m_learningOff; }
    ExcludedAppsRow *excludedAppsRow() const { return m_excludedApps; }
    OnboardingResetRow *onboardingRow() const { return m_onboarding; }
    // Both levels.
    VersionFooter *footer() const { return m_footer; }
    // The meetings rows the slot made for the level shown, if any.
    QWidget *meetingsPanel() const { return m_meetingsPanel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *buildBasic();
    QWidget *buildAdvanced();
    GlassPanel *shortcutPanel();
    GlassPanel *appearancePanel();
    GlassPanel *recordingPanel();
    GlassPanel *historyPanel();
    GlassPanel *applicationPanel();
    GlassPanel *learningPanel();
    void addMeetingsPanel(QLayout *column, QWidget *content);
    GlassToggleRow *toggle(const QString &title, std::optional<QString> subtitle,
                           const QString &symbol, bool (AppSettings::*read)() const,
                           void (AppSettings::*write)(bool), void (AppSettings::*changed)());
    void syncConditions();
    void anchorChanged();
    void scrollToAnchor();

    AppSettings &m_settings;
    std::function<void()> m_relaunch;
    SettingsPageServices m_services;
    SettingsLevel m_level = SettingsLevel::basic;
    ToolPage *m_page;
    SettingsLevelPicker *m_levelPicker;
    QWidget *m_content = nullptr;
    SpringValue *m_scroll;
    bool m_shown = false;

    QWidget *m_accountAnchor = nullptr;
    HotkeyRecorderView *m_hotkeyRecorder = nullptr;
    GlassSegmentedPicker *m_backgroundPicker = nullptr;
    MicrophoneRow *m_microphone = nullptr;
    ToolStatusLine *m_lidNotice = nullptr;
    RetentionRow *m_retention = nullptr;
    AppLanguageRow *m_language = nullptr;
    LaunchAtLoginRow *m_login = nullptr;
    UpdatesRow *m_updates = nullptr;
    ToneSliderRow *m_dim = nullptr;
    ToneSliderRow *m_smoke = nullptr;
    QWidget *m_learningGroup = nullptr;
    ToolStatusLine *m_learningOff = nullptr;
    ExcludedAppsRow *m_excludedApps = nullptr;
    OnboardingResetRow *m_onboarding = nullptr;
    VersionFooter *m_footer = nullptr;
    QWidget *m_meetingsPanel = nullptr;
};
