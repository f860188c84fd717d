#include "UI/Meetings/MeetingMenuButton.h"

#include "UI/Glass/GlassButtonStyle.h"

#include <QMenu>

namespace MeetingMenuButton {

QAbstractButton *make(const QString &title, const QString &systemImage, QMenu *menu,
                      QWidget *parent)
{
    auto *button =
        new GlassButton(title, systemImage,
                        GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), parent);
    menu->setParent(button, menu->windowFlags());
    QObject::connect(button, &QAbstractButton::clicked, button, [button, menu] {
        menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
    });
    return button;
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
