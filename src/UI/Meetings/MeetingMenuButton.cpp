#include "UI/Meetings/MeetingMenuButton.h"

#include "UI/Glass/GlassChrome.h"
#include "UI/Meetings/MeetingMenuLabel.h"

#include <QEvent>
#include <QMenu>

namespace {

// Where a menu about to show at `opened` goes.
QPoint menuPosition(const QRect &opened, const QWidget &button)
{
    const QWidget &window = *button.window();
    const int windowRight = window.mapToGlobal(QPoint(window.width() - 1, 0)).x();
    if (opened.right() <= windowRight)
        return opened.topLeft();
    const int buttonRight = button.mapToGlobal(QPoint(button.width() - 1, 0)).x();
    return {buttonRight - opened.width() + 1, opened.top()};
}

// Keeps a button's menu inside the button's window, and against the button
// while it is open: a row above that shows or hides as data arrives moves
// the button, and the menu would hang where the button was. Each move is
// placed anew, so a button pushed towards the window's edge, or a menu that
// grows once shown, still ends inside.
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
            else if (event->type() == QEvent::Resize && m_menu->isVisible())
                place();
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            place();
        }
        return false;
    }

private:
    QPoint buttonAt() const { return m_button->mapToGlobal(QPoint(0, 0)); }
    void place()
    {
        const QRect natural(buttonAt() + m_natural, m_menu->size());
        m_menu->move(menuPosition(natural, *m_button));
    }
    // The button moves in its window when it or any widget around it does.
    void follow()
    {
        m_natural = m_menu->pos() - buttonAt();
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
    // Where the menu opened against the button, before it was kept inside.
    QPoint m_natural;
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
