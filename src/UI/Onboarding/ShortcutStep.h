#pragma once

#include <QWidget>

class HotkeyRecorderView;
class OnboardingHeader;
class OnboardingModel;

// How the dictation key works (hold, tap, twice Escape) and the recorder
// control that changes it on the spot, as the settings page does.
class ShortcutStep : public QWidget
{
    Q_OBJECT

public:
    explicit ShortcutStep(OnboardingModel &model, QWidget *parent = nullptr);

    // The header's subtitle, naming the default key of this keyboard.
    static QString subtitle(const QString &defaultKeyName);

    HotkeyRecorderView *recorder() const { return m_recorder; }
    OnboardingHeader *header() const { return m_header; }

private:
    OnboardingHeader *m_header;
    HotkeyRecorderView *m_recorder;
};
