#pragma once

#include <QString>

#include <functional>

class GlassMenuValue;
class QActionGroup;

// The inline picker inside a row's pull-down menu: checkable entries, one
// of them marked. Rebuilt whole whenever what it offers changes.
namespace ChoiceMenu {

// Empties the menu of `value`. The old entries are deleted later: one of
// them may be in the middle of its own trigger.
void clear(GlassMenuValue &value, QActionGroup &group);
void add(GlassMenuValue &value, QActionGroup &group, const QString &text, bool checked,
         std::function<void()> chosen);
// Shows `text` as the value, with `name` and `text` for assistive technology.
void show(GlassMenuValue &value, const QString &name, const QString &text);

} // namespace ChoiceMenu
