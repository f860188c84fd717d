#pragma once

#include "UI/Main/MainSection.h"
#include "UI/Main/SettingsAnchor.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppSettings;

// The one way to bring the main window forward on a page. Holds the page
// shown, a panel the settings page is to scroll to and a note the notes
// page is to open. The main window is the top-level widget named "main" (or
// "main-…"); while none exists, openMain() asks for one through
// `openRequest`, which the window's owner answers. Main thread only.
class WindowPresenter : public QObject
{
    Q_OBJECT
public:
    explicit WindowPresenter(AppSettings &settings, QObject *parent = nullptr);

    MainSection selectedSection() const { return m_selectedSection; }
    void setSelectedSection(MainSection section);
    std::optional<SettingsAnchor> settingsAnchor() const { return m_settingsAnchor; }
    void setSettingsAnchor(std::optional<SettingsAnchor> anchor);
    std::optional<QUuid> pendingNoteID() const { return m_pendingNoteID; }
    void setPendingNoteID(std::optional<QUuid> id);
    qint64 openRequest() const { return m_openRequest; }

    // Shows the main window on `section` (the current page when none) and
    // activates it.
    void openMain(std::optional<MainSection> section = std::nullopt);
    static QWidget *mainWindow();

    // Closing windows and the tray-only setting are the desktop
    // integration's; these are the places they hook in.
    void start();
    void applyDockPolicy();

Q_SIGNALS:
    void selectedSectionChanged();
    void settingsAnchorChanged();
    void pendingNoteIDChanged();
    void openRequestChanged();
    // Every openMain(), with the page it ended on.
    void opened(MainSection section);

private:
    AppSettings &m_settings;
    MainSection m_selectedSection = MainSection::pulpit;
    std::optional<SettingsAnchor> m_settingsAnchor;
    std::optional<QUuid> m_pendingNoteID;
    qint64 m_openRequest = 0;
    bool m_started = false;
};
