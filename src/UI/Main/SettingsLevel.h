#pragma once

#include <QWidget>

class GlassSegmentedPicker;

// Which of a page's two row sets shows. Never stored: each page starts at
// basic whenever it is built.
enum class SettingsLevel { basic, advanced };

// The page header's two-segment switch between the levels.
class SettingsLevelPicker : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsLevelPicker(SettingsLevel level, QWidget *parent = nullptr);

    SettingsLevel level() const { return m_level; }
    // Shows a level chosen elsewhere.
    void setLevel(SettingsLevel level);
    GlassSegmentedPicker *picker() const { return m_picker; }

Q_SIGNALS:
    void levelChosen(SettingsLevel level);

private:
    SettingsLevel m_level;
    GlassSegmentedPicker *m_picker;
};
