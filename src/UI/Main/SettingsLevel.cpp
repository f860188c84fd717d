#include "UI/Main/SettingsLevel.h"

#include "UI/Glass/GlassSegmentedPicker.h"

#include <QHBoxLayout>

SettingsLevelPicker::SettingsLevelPicker(SettingsLevel level, QWidget *parent)
    : QWidget(parent)
    , m_level(level)
    , m_picker(
          new GlassSegmentedPicker({{int(SettingsLevel::basic), tr("Podstawowe"), std::nullopt},
                                    {int(SettingsLevel::advanced), tr("Zaawansowane"),
                                     QStringLiteral("slider.horizontal.3")}},
                                   int(level), false, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_picker);
    m_picker->setAccessibleName(tr("Widok ustawień"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_picker, &GlassSegmentedPicker::selectionWritten, this, [this](const QVariant &value) {
        m_level = SettingsLevel(value.toInt());
        Q_EMIT levelChosen(m_level);
    });
}

void SettingsLevelPicker::setLevel(SettingsLevel level)
{
    m_level = level;
    m_picker->setSelection(int(level));
}
