#include "UI/Meetings/MeetingMenuButton.h"

#include "UI/Meetings/MeetingMenuLabel.h"

#include <QMenu>

namespace MeetingMenuButton {

QAbstractButton *make(const QString &title, const QString &systemImage, QMenu *menu,
                      QWidget *parent)
{
    auto *label = new MeetingMenuLabel(title, systemImage, parent);
    menu->setParent(label, menu->windowFlags());
    label->setMenu(menu);
    return label;
}

QMenu *menu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setStyleSheet(QStringLiteral(
        "QMenu { background: #1c222c; color: rgba(255,255,255,0.95); border: 1px solid "
        "rgba(255,255,255,0.14); border-radius: 8px; padding: 4px; }"
        "QMenu::item { padding: 5px 18px 5px 10px; border-radius: 5px; }"
        "QMenu::item:selected { background: rgba(255,255,255,0.10); }"
        "QMenu::item:disabled { color: rgba(255,255,255,0.40); }"
        "QMenu::separator { height: 1px; background: rgba(255,255,255,0.12); margin: 4px 6px; }"));
    return menu;
}

} // namespace MeetingMenuButton
