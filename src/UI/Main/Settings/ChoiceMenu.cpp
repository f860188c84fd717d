/*
 * Fills, empties and labels the menu of a GlassMenuValue; add() only appends, so a rebuild starts
 * with clear().
 */
#include "UI/Main/Settings/ChoiceMenu.h"

#include "UI/Glass/GlassMenuValue.h"

#include <QActionGroup>

namespace ChoiceMenu {

void clear(GlassMenuValue &value, QActionGroup &group)
{
    // actions() returns its list by value, so removing from the group does not disturb the loop.
    for (QAction *action : group.actions()) {
        group.removeAction(action);
        value.menu()->removeAction(action);
        action->deleteLater();
    }
}

void add(GlassMenuValue &value, QActionGroup &group, const QString &text, bool checked,
         std::function<void()> chosen)
{
    auto *action = new QAction(text, &group);
    action->setCheckable(true);
    action->setChecked(checked);
    group.addAction(action);
    value.menu()->addAction(action);
    // triggered comes from activating the entry, not from setChecked(), so building the menu never
    // calls `chosen`.
    QObject::connect(action, &QAction::triggered, &group, std::move(chosen));
}

void show(GlassMenuValue &value, const QString &name, const QString &text)
{
    value.setValue(text);
    value.setAccessibleName(name);
    value.setAccessibleDescription(text);
}

} // namespace ChoiceMenu
