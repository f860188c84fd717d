#pragma once

#include "UI/MenuBar/MenuBarMenu.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

// The application's icon in the desktop's tray with its menu. Qt speaks
// StatusNotifierItem and DBusMenu when a watcher is on the session bus and
// XEmbed otherwise; without any tray the application runs on without it.
// Main thread only.
class MenuBarItem : public QObject
{
    Q_OBJECT
public:
    using StateReader = std::function<MenuBarMenu::State()>;

    MenuBarItem(StateReader read, MenuBarMenu::Actions actions, QObject *parent = nullptr);
    ~MenuBarItem() override;

    // Shows the icon; logs once when the desktop has no tray.
    void show();
    // Rebuilds the icon and the menu one turn later: an entry's own action
    // may be what changed the state.
    void scheduleRebuild();
    // Rebuilds now.
    void rebuild();

    QSystemTrayIcon &icon() { return m_icon; }
    // Whether the desktop shows the icon: a tray is there and it is shown.
    bool isOnDesktop() const;
    QMenu &menu() { return m_menu; }
    bool showsRecording() const { return m_recording; }

Q_SIGNALS:
    void rebuilt();

private:
    StateReader m_read;
    MenuBarMenu::Actions m_actions;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
    QTimer m_pending;
    bool m_recording = false;
};
