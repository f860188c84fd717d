/*
 * Keeps the tray icon, its tooltip and its menu in step with a state read through a callback.
 * Every rebuild reads the state once and derives all three from that one copy. Calls to
 * scheduleRebuild() before the next event loop turn collapse into a single rebuild.
 */
#include "UI/MenuBar/MenuBarItem.h"

#include "Platform/Logging/UILog.h"
#include "UI/MenuBar/MenuBarLabel.h"

MenuBarItem::MenuBarItem(StateReader read, MenuBarMenu::Actions actions, QObject *parent)
    : QObject(parent)
    , m_read(std::move(read))
    , m_actions(std::move(actions))
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &MenuBarItem::rebuild);
    m_icon.setContextMenu(&m_menu);
    // The menu comes with a right click; a left click brings the window.
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && m_actions.openWindow)
                    m_actions.openWindow();
            });
    rebuild();
}

bool MenuBarItem::isOnDesktop() const
{
    return m_icon.isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

MenuBarItem::~MenuBarItem()
{
    // Parts the icon from the menu before either member is destroyed.
    m_icon.setContextMenu(nullptr);
}

void MenuBarItem::show()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCInfo(Log::ui(), "The desktop shows no tray: Velmora runs without its tray icon");
    m_icon.show();
}

void MenuBarItem::scheduleRebuild()
{
    m_pending.start();
}

void MenuBarItem::rebuild()
{
    // A rebuild now covers the pending one, so the timer need not fire again.
    m_pending.stop();
    const MenuBarMenu::State state = m_read();
    const bool recording = MenuBarLabel::isRecording(state.dictation, state.meeting);
    // m_recording starts out false, so without the null check an idle first state would look
    // unchanged and set no icon.
    if (recording != m_recording || m_icon.icon().isNull()) {
        m_recording = recording;
        m_icon.setIcon(MenuBarLabel::icon(recording));
    }
    m_icon.setToolTip(MenuBarLabel::accessibleLabel(recording));
    MenuBarMenu::fill(m_menu, MenuBarMenu::entries(state, m_actions));
    Q_EMIT rebuilt();
}
