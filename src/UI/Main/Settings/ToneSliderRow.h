#pragma once

#include <QWidget>

#include <functional>

class GlassLabel;
class GlassRow;
class GlassSlider;

// A settings row with a whole-percent slider and its value beside it,
// bound to one integer setting: every step is written at once.
class ToneSliderRow : public QWidget
{
    Q_OBJECT

public:
    struct Binding
    {
        std::function<int()> read;
        std::function<void(int)> write;
    };

    ToneSliderRow(const QString &title, const QString &subtitle, const QString &systemImage,
                  Binding value, int lower, int upper, QWidget *parent = nullptr);

    static QString valueText(int percent);

    // Shows the setting again (after a change made elsewhere).
    void sync();
    GlassSlider *slider() const { return m_slider; }
    GlassLabel *valueLabel() const { return m_value; }

private:
    Binding m_binding;
    GlassSlider *m_slider;
    GlassLabel *m_value;
};
