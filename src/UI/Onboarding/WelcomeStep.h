#pragma once

#include "App/Base/AppLanguage.h"

#include <QStringList>
#include <QWidget>

class GlassButton;
class GlassSegmentedPicker;
class OnboardingModel;
class OnboardingWaveform;
class OnboardingWordmark;
class UserDefaults;

// The switch of the interface language, Polski or English. It always shows
// the language the interface runs in; a pick stores the preference and
// restarts the application, which opens the onboarding again on welcome.
class OnboardingLanguageSwitch : public QWidget
{
    Q_OBJECT

public:
    OnboardingLanguageSwitch(OnboardingModel &model, AppLanguage running,
                             QWidget *parent = nullptr);

    // What a pick stores: the system's choice when it gives that language anyway.
    static AppLanguage preferenceFor(AppLanguage picked, const QStringList &systemLanguages);
    // The language the code runs in ("en" English, anything else Polish).
    static AppLanguage runningLanguage(const QString &runningCode);

    AppLanguage running() const { return m_running; }
    void choose(AppLanguage picked);
    GlassSegmentedPicker *picker() const { return m_picker; }

private:
    OnboardingModel &m_model;
    AppLanguage m_running;
    GlassSegmentedPicker *m_picker;
};

// The first screen: orb and wordmark, one sentence, a waveform, the start
// button and the language switch. Fills the window on its own.
class WelcomeStep : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeStep(OnboardingModel &model, QWidget *parent = nullptr);

    GlassButton *startButton() const { return m_start; }
    OnboardingLanguageSwitch *languageSwitch() const { return m_switch; }
    OnboardingWaveform *waveform() const { return m_waveform; }

private:
    GlassButton *m_start;
    OnboardingLanguageSwitch *m_switch;
    OnboardingWaveform *m_waveform;
};
