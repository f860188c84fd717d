/*
 * Builds a settings row around a switch that itself holds the on/off state; changes by click or
 * through setOn() both come out as toggled.
 */
#include "UI/Glass/GlassToggleRow.h"

#include "UI/Glass/GlassSwitchStyle.h"

GlassToggleRow::GlassToggleRow(const QString &title, std::optional<QString> subtitle,
                               std::optional<QString> systemImage, bool isOn, QWidget *parent)
    : GlassRow(title, std::move(subtitle), std::move(systemImage), false, new GlassSwitch({false}),
               parent)
    , m_switch(static_cast<GlassSwitch *>(trailing()))
{
    m_switch->setAccessibleName(title);
    // Set before the connection, so the starting state emits nothing.
    m_switch->setChecked(isOn);
    connect(m_switch, &QAbstractButton::toggled, this, &GlassToggleRow::toggled);
}

bool GlassToggleRow::isOn() const
{
    return m_switch->isChecked();
}

void GlassToggleRow::setOn(bool on)
{
    m_switch->setChecked(on);
}
