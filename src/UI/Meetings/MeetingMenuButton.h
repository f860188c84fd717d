#pragma once

#include <QString>

class QAbstractButton;
class QMenu;
class QWidget;

// The pull-down buttons of the meeting views: a label that opens `menu`
// under itself on a click; a menu that would run past the window's right
// edge lines up with the label's right edge instead.
namespace MeetingMenuButton {

QAbstractButton *make(const QString &title, const QString &systemImage, QMenu *menu,
                      QWidget *parent = nullptr);
// A dark menu for them.
QMenu *menu(QWidget *parent);

} // namespace MeetingMenuButton
