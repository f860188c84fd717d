#include "UI/Meetings/MeetingMenuButton.h"

#include "UI/Glass/GlassChrome.h"
#include "UI/Glass/PopupPlacement.h"
#include "UI/Meetings/MeetingMenuLabel.h"

#include <QEvent>
#include <QMenu>

namespace {

// Places a button's menu against the button by the one rule of the kit's
// popups (PopupPlacement), wherever the platform first put it, and keeps it
// there while it is open: a row above that shows or hides as data arrives
// moves the button, and the menu would hang where the button was. Each move
// is placed anew, so a button pushed towards the window's edge, or a menu
// that grows once shown, still ends inside.
class MenuInWindow : public QObject
{
public:
    MenuInWindow(QMenu *menu, QWidget *button)
        : QObject(menu)
        , m_menu(menu)
        , m_button(button)
    {
        menu->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_menu) {
            if (event->type() == QEvent::Show)
                follow();
            else if (event->type() == QEvent::Hide)
                unfollow();
            else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
                     m_menu->isVisible())
                place(); // a platform that places the popup again after it shows moves it away
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            place();
        }
        return false;
    }

private:
    void place()
    {
        const QRect button(m_button->mapToGlobal(QPoint(0, 0)), m_button->size());
        const QWidget &window = *m_button->window();
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        const QPoint at = PopupPlacement::against(button, m_menu->size(), inside);
        if (m_menu->pos() != at)
            m_menu->move(at);
    }
    // The button moves in its window when it or any widget around it does.
    void follow()
    {
        place();
        for (QWidget *widget = m_button; widget && !widget->isWindow();
             widget = widget->parentWidget())
            widget->installEventFilter(this);
    }
    void unfollow()
    {
        for (QWidget *widget = m_button; widget && !widget->isWindow();
             widget = widget->parentWidget())
            widget->removeEventFilter(this);
    }

    QMenu *m_menu;
    QWidget *m_button;
};

} // namespace

namespace MeetingMenuButton {

QAbstractButton *make(const QString &title, const QString &systemImage, QMenu *menu,
                      QWidget *parent)
{
    auto *label = new MeetingMenuLabel(title, systemImage, parent);
    menu->setParent(label, menu->windowFlags());
    label->setMenu(menu);
    new MenuInWindow(menu, label);
    return label;
}

QMenu *menu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // It may open from a window of its own: it brings the kit's look along.
    menu->setStyleSheet(GlassChrome::menuSheet());
    return menu;
}

} // namespace MeetingMenuButton
