/*
 * Drives the onboarding as a small state machine: next, back and jump requests end in go(), which
 * updates the current step, stores it and then signals the views. Moving on from the last step and
 * skipping both end in finish(), which records completion and hands over to the owner through a
 * callback.
 */
#include "UI/Onboarding/OnboardingModel.h"

#include "App/Settings/AppSettings.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Logging/UILog.h"
#include "UI/Onboarding/AccessibilityBusCheck.h"

#include <QCoreApplication>

OnboardingModel::OnboardingModel(OnboardingServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_step(fromRawValue<OnboardingStep>(m_services.settings.onboardingStep())
                 .value_or(OnboardingStep::welcome))
{
    // The callback is copied into a local so that the lambda owns it and doesn't reach back into
    // the model. An empty callback reports false instead of being called.
    auto open = m_services.openSettings;
    m_bus = new AccessibilityBusCheck(
        m_services.accessibilityBusEnabled,
        [open] { return open && open(SettingsPages::Page::accessibility); },
        std::chrono::seconds(5), this);
}

OnboardingModel::~OnboardingModel() = default;

QString OnboardingModel::primaryTitle() const
{
    return m_step == OnboardingStep::tryIt
               ? QCoreApplication::translate("OnboardingModel", "Zakończ")
               : QCoreApplication::translate("OnboardingModel", "Dalej");
}

void OnboardingModel::advance()
{
    if (const auto next = OnboardingSteps::next(m_step))
        go(*next);
    else
        finish();
}

void OnboardingModel::back()
{
    if (const auto previous = OnboardingSteps::previous(m_step))
        go(*previous);
}

void OnboardingModel::jump(OnboardingStep target)
{
    if (target != m_step)
        go(target);
}

void OnboardingModel::skip()
{
    qCInfo(Log::ui(), "Onboarding skipped on step %s", qUtf8Printable(rawValue(m_step)));
    finish();
}

void OnboardingModel::finish()
{
    m_services.settings.setOnboardingDone(true);
    // Only the stored step goes back to welcome. m_step keeps its value and no stepChanged is
    // sent, so the view stays as it is until the owner closes it.
    m_services.settings.setOnboardingStep(rawValue(OnboardingStep::welcome));
    if (m_services.accessibility.isTrusted() && !m_services.isDesignPreview &&
        m_services.installHotkeyTap)
        m_services.installHotkeyTap();
    qCInfo(Log::ui(), "Onboarding finished");
    if (onFinished)
        onFinished();
}

void OnboardingModel::go(OnboardingStep target)
{
    // Compared before m_step is overwritten; afterwards the two would be equal and the signal
    // would never go out. The signal comes last, so its receivers already find the new step in
    // both the model and the settings.
    const bool changed = target != m_step;
    m_step = target;
    m_services.settings.setOnboardingStep(rawValue(target));
    qCDebug(Log::ui(), "Onboarding step -> %s", qUtf8Printable(rawValue(target)));
    if (changed)
        Q_EMIT stepChanged(target);
}
