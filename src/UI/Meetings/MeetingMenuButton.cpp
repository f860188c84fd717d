#include "UI/Meetings/MeetingMenuButton.h"

#include "UI/Glass/GlassChrome.h"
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
    // It may open from a window of its own: it brings the kit's look along.
    menu->setStyleSheet(GlassChrome::menuSheet());
    return menu;
}

} // namespace MeetingMenuButton
