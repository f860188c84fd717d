#pragma once

#include <QString>

class QWidget;

// A custom-drawn control with an adjustable value, which assistive
// technologies see as a slider: the value, its range and step, and the
// text read out for it.
class GlassAdjustable
{
public:
    virtual double adjustableValue() const = 0;
    virtual double adjustableMinimum() const = 0;
    virtual double adjustableMaximum() const = 0;
    virtual double adjustableStep() const = 0;
    // Written by assistive technology.
    virtual void setAdjustableValue(double value) = 0;
    // Read out for the value; empty: the number itself.
    virtual QString adjustableText() const { return {}; }

protected:
    ~GlassAdjustable() = default;
};

// Presents the kit's custom-drawn controls to assistive technologies as the
// matching standard controls (a switch as a check box, an adjustable control
// as a slider with a value). Installed once, on the first such control.
class QAccessibleInterface;

namespace GlassAccessibility {
void install();
// Tells assistive technologies that `control`'s value is now `value`.
void valueChanged(QWidget *control, double value);

// Presents the widgets of the Q_OBJECT class `className` through `make`
// (views outside the kit); `make` may answer nothing for a widget it does
// not stand for, which then gets the standard interface.
using Maker = QAccessibleInterface *(*)(QWidget *widget);
void registerClass(const char *className, Maker make);
} // namespace GlassAccessibility
