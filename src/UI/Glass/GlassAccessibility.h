#pragma once

// Presents the kit's custom-drawn controls to assistive technologies as the
// matching standard controls (a switch as a check box, the slider as a
// slider with a value). Installed once, on the first such control.
class QAccessibleInterface;
class QWidget;

namespace GlassAccessibility {
void install();

// Presents the widgets of the Q_OBJECT class `className` through `make`
// (views outside the kit); `make` may answer nothing for a widget it does
// not stand for, which then gets the standard interface.
using Maker = QAccessibleInterface *(*)(QWidget *widget);
void registerClass(const char *className, Maker make);
} // namespace GlassAccessibility
