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

// Keeps a button's menu inside the button's window.
class MenuInWindow : public QObject
{
public:
    MenuInWindow(QMenu *menu, QWidget *button)
        : QObject(menu)
        , m_button(button)
    {
        menu->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *menu = qobject_cast<QMenu *>(watched))
                menu->move(menuPosition(menu->geometry(), *m_button));
        return false;
    }

private:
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
