#pragma once

#include "UI/Glass/GlassRow.h"

class GlassSwitch;

// A settings row with a regular switch at its trailing end. Only the switch
// reacts to clicks.
class GlassToggleRow : public GlassRow
{
    Q_OBJECT

public:
    GlassToggleRow(const QString &title, std::optional<QString> subtitle,
                   std::optional<QString> systemImage, bool isOn, QWidget *parent = nullptr);

    GlassSwitch *toggle() const { return m_switch; }
    bool isOn() const;
    void setOn(bool on);

Q_SIGNALS:
    void toggled(bool on);

private:
    GlassSwitch *m_switch;
};
