#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class AppSettings;
class MainSidebar;
class QAction;
class QWidget;
class ToastPresenting;
class WindowPresenter;

// The main window's own commands, as the tray menu lists them: "Ustawienia..."
// with Ctrl+, and "Zakończ Velmora" with Ctrl+Q, working whenever the window
// has the focus. On a desktop that shows no tray they are also in the
// sidebar's footer menu, and the first close of the window says once, in a
// toast, that Velmora keeps running and how to come back and to quit.
// Main thread only.
class MainWindowCommands : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        AppSettings &settings;
        WindowPresenter &presenter;
        ToastPresenting &toasts;
        // Whether the desktop shows our tray icon now.
        std::function<bool()> trayShown;
        // Ends the application as the tray's quit entry does.
        std::function<void()> quit;
    };
    static constexpr double closeNoticeLifetime = 12;

    // `window` and `sidebar` (inside it) must outlive the commands, which
    // the window owns.
    MainWindowCommands(QWidget &window, MainSidebar &sidebar, Services services);
    ~MainWindowCommands() override;

    QAction *settingsAction() const { return m_settings; }
    QAction *quitAction() const { return m_quit; }
    // The notice for a window closed while `dictationKey` is the key in force.
    static QString closeNotice(const QString &dictationKey);
    // Shows or hides the footer menu as the tray is missing or there.
    void followTray();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void noticeClose();

    QWidget &m_window;
    QPointer<MainSidebar> m_sidebar;
    Services m_services;
    QAction *m_settings;
    QAction *m_quit;
};
