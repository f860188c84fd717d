#pragma once

#include "UI/Onboarding/OnboardingServices.h"
#include "UI/Onboarding/OnboardingStep.h"

#include <QObject>

#include <functional>

class AccessibilityBusCheck;

// The state of one onboarding window: the step on screen, kept in the
// settings at every move so that a quit resumes there, and the end by
// finishing or skipping. Every step view works through it. Main thread only.
class OnboardingModel : public QObject
{
    Q_OBJECT

public:
    // Opens on the saved step; a value that names no step opens on welcome
    // and stays stored until the first move.
    explicit OnboardingModel(OnboardingServices services, QObject *parent = nullptr);
    ~OnboardingModel() override;

    const OnboardingServices &services() const { return m_services; }
    OnboardingStep step() const { return m_step; }
    // "Zakończ" on the last step, "Dalej" on the others.
    QString primaryTitle() const;
    // The accessibility bus's state, shared by the steps that show it.
    AccessibilityBusCheck &accessibilityBus() const { return *m_bus; }

    // The next step, or the finish on the last one.
    void advance();
    // The step before; nothing at all on welcome.
    void back();
    // Nothing when `target` is the current step.
    void jump(OnboardingStep target);
    void skip();
    // Marks the onboarding done, starts the key watch when it may run
    // (never in the design preview) and calls `onFinished`.
    void finish();
    // The one place the step changes: saves `target` (also when it is the
    // current step) and notifies only when it differs.
    void go(OnboardingStep target);

    // Run at the very end of finish().
    std::function<void()> onFinished;

Q_SIGNALS:
    // Only when the step differs from the one before.
    void stepChanged(OnboardingStep step);

private:
    OnboardingServices m_services;
    OnboardingStep m_step;
    AccessibilityBusCheck *m_bus;
};
