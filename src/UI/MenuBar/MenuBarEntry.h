#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

// One entry of the tray menu as the model gives it: an item, a ticked
// toggle, a submenu or a separator. `trigger` runs when the entry is chosen.
struct MenuBarEntry
{
    enum class Kind { action, toggle, submenu, separator };

    Kind kind = Kind::action;
    QString text;
    bool enabled = true;
    bool checked = false;
    QKeySequence shortcut;
    // A design symbol drawn beside the text; empty for none.
    QString symbol;
    QList<MenuBarEntry> children;
    std::function<void()> trigger;

    static MenuBarEntry separator() { return {Kind::separator, {}, true, false, {}, {}, {}, {}}; }
};
