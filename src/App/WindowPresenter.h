#pragma once

#include "UI/Main/MainSection.h"
#include "UI/Main/SettingsAnchor.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class PressedKeyContext;

// The one way to bring the main window forward on a page. Holds the page
// shown, a panel the settings page is to scroll to and a note the notes
// page is to open. The main window is the top-level widget named "main" (or
// "main-…"); while none exists, openMain() asks for one through
// `openRequest`, which the window's owner answers. It also keeps the dock
// policy: tray-only ("accessory") once no ordinary window is shown while
// `menuBarOnly` is on. Linux desktops have no such switch, so the policy is
// kept and logged but changes nothing visible. Main thread only.
class WindowPresenter : public QObject
{
    Q_OBJECT
public:
    enum class Policy { regular, accessory };
    // Brings a shown window to the front; the default asks Qt, the
    // application's asks the window manager (_NET_ACTIVE_WINDOW) and ends
    // the launch `startupId` names (empty: none).
    using Activation = std::function<void(QWidget &window, const QByteArray &startupId)>;

    explicit WindowPresenter(AppSettings &settings, Activation activate = {},
                             QObject *parent = nullptr);
    ~WindowPresenter() override;

    MainSection selectedSection() const { return m_selectedSection; }
    void setSelectedSection(MainSection section);
    std::optional<SettingsAnchor> settingsAnchor() const { return m_settingsAnchor; }
    void setSettingsAnchor(std::optional<SettingsAnchor> anchor);
    std::optional<QUuid> pendingNoteID() const { return m_pendingNoteID; }
    void setPendingNoteID(std::optional<QUuid> id);
    qint64 openRequest() const { return m_openRequest; }

    // Shows the main window on `section` (the current page when none) and
    // activates it. Asked on behalf of a key press (see `setKeyPresses`),
    // it waits for the key to come up alone and then only turns the page
    // and raises a window that is open, leaving the focus where it is.
    void openMain(std::optional<MainSection> section = std::nullopt);
    // Where openMain() learns that it acts for a key press; none: never.
    void setKeyPresses(const PressedKeyContext *presses) { m_keyPresses = presses; }
    // A later launch asked for the window: the current page, raised, and
    // that launch's startup feedback ended.
    void comeForward(const QByteArray &startupId);
    static QWidget *mainWindow();
    // "main" or "main-" followed by anything; letter case counts.
    static bool isMainIdentifier(const QString &identifier);
    // Visible, titled, at the normal level and not a floating panel.
    static bool countsAsShown(const QWidget &window);
    static Policy wantedPolicy(bool menuBarOnly, const QList<QWidget *> &windows);

    // Watches windows closing (once): each close recomputes the policy one
    // turn later, when the window no longer counts.
    void start();
    bool isStarted() const { return m_closeObserver != nullptr; }
    Policy policy() const { return m_policy; }
    void applyDockPolicy();

Q_SIGNALS:
    void selectedSectionChanged();
    void settingsAnchorChanged();
    void pendingNoteIDChanged();
    void openRequestChanged();
    // Every openMain(), with the page it ended on.
    void opened(MainSection section);

private:
    class CloseObserver;
    void show(std::optional<MainSection> section, const QByteArray &startupId);
    void showWithoutFocus(std::optional<MainSection> section);

    AppSettings &m_settings;
    Activation m_activate;
    const PressedKeyContext *m_keyPresses = nullptr;
    std::unique_ptr<CloseObserver> m_closeObserver;
    Policy m_policy = Policy::regular;
    MainSection m_selectedSection = MainSection::pulpit;
    std::optional<SettingsAnchor> m_settingsAnchor;
    std::optional<QUuid> m_pendingNoteID;
    qint64 m_openRequest = 0;
};
