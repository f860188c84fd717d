/*
 * Gives the main window its settings and quit actions and keeps them reachable on a desktop
 * without a tray. The constructor adds both actions to the window and installs this object as its
 * event filter; showing or activating the window then refreshes the sidebar footer, and closing it
 * may raise the one-time notice. The tray is asked about anew each time, and a missing callback
 * counts as no tray.
 */
#include "App/MainWindowCommands.h"

#include "App/Base/Log.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Dictation/ToastPresenting.h"
#include "UI/Main/MainSidebar.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

MainWindowCommands::MainWindowCommands(QWidget &window, MainSidebar &sidebar, Services services)
    : QObject(&window)
    , m_window(window)
    , m_sidebar(&sidebar)
    , m_services(std::move(services))
    , m_settings(new QAction(QCoreApplication::translate("MenuBarMenu", "Ustawienia..."), this))
    , m_quit(new QAction(QCoreApplication::translate("MenuBarMenu", "Zakończ Velmora"), this))
{
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (QAction *action : {m_settings, m_quit}) {
        // A shortcut works only for an action that belongs to a widget, hence addAction(); the
        // window context limits the keys to this window.
        action->setShortcutContext(Qt::WindowShortcut);
        m_window.addAction(action);
    }
    connect(m_settings, &QAction::triggered, this,
            [this] { m_services.presenter.openMain(MainSection::ustawienia); });
    connect(m_quit, &QAction::triggered, this, [this] {
        qCInfo(Log::app(), "Quit from the main window");
        if (m_services.quit)
            m_services.quit();
    });
    // Installed once the actions exist, as the filter may hand them to the footer. The call after
    // it sets the first state without waiting for an event.
    m_window.installEventFilter(this);
    followTray();
}

MainWindowCommands::~MainWindowCommands()
{
    m_window.removeEventFilter(this);
}

QString MainWindowCommands::closeNotice(const QString &dictationKey)
{
    // The key is filled in after the translation, so the text looked up stays the same for every
    // key.
    return QCoreApplication::translate(
               "MainWindowCommands",
               "Velmora działa dalej, by klawisz dyktowania (%1) działał. Okno wróci, gdy "
               "uruchomisz Velmora ponownie; zakończysz ją skrótem Ctrl+Q lub z menu w oknie.")
        .arg(dictationKey);
}

void MainWindowCommands::followTray()
{
    // The sidebar lives inside the window and can be destroyed before this object; the guarded
    // pointer is then null.
    if (!m_sidebar)
        return;
    const bool tray = m_services.trayShown && m_services.trayShown();
    m_sidebar->setFooterActions(tray ? QList<QAction *>{} : QList<QAction *>{m_settings, m_quit});
}

bool MainWindowCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowActivate:
            // A tray can come and go while the window is away.
            followTray();
            break;
        case QEvent::Close:
            noticeClose();
            break;
        default:
            break;
        }
    }
    // Events are only observed: the base class returns false, so the window still handles them.
    return QObject::eventFilter(watched, event);
}

void MainWindowCommands::noticeClose()
{
    // A close event can also reach a window that is already hidden; it shows nothing and leaves
    // the notice for a later close.
    if (m_services.settings.closeNoticeShown() || !m_window.isVisible())
        return;
    if (m_services.trayShown && m_services.trayShown())
        return;
    // Set only after the tray check, so closing the window while a tray is shown does not use up
    // the single notice.
    m_services.settings.setCloseNoticeShown(true);
    qCInfo(Log::app(), "Main window closed without a tray: told how to come back and quit");
    Toast toast;
    toast.message = closeNotice(m_services.settings.hotkey().displayName());
    toast.kind = Toast::Kind::info;
    toast.lifetime = closeNoticeLifetime;
    m_services.toasts.show(std::move(toast));
}
