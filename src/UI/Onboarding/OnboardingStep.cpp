/*
 * Walks the step list by 1-based position, which next and previous reuse as an index, and gives
 * each step its translated title.
 */
#include "UI/Onboarding/OnboardingStep.h"

#include <QCoreApplication>

namespace OnboardingSteps {

int position(OnboardingStep step)
{
    const auto cases = allCases<OnboardingStep>();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i] == step)
            return int(i) + 1;
    }
    return 1;
}

std::optional<OnboardingStep> next(OnboardingStep step)
{
    // The 1-based position is already the 0-based index of the following step: model is 3, and
    // index 3 holds shortcut. Try-it, at 5, has no successor.
    const int index = position(step);
    if (index >= count)
        return std::nullopt;
    return allCases<OnboardingStep>()[std::size_t(index)];
}

std::optional<OnboardingStep> previous(OnboardingStep step)
{
    // Two less than the position is the preceding index: model, 3, gives index 1, permissions.
    // Welcome, at 1, has none.
    const int index = position(step);
    if (index <= 1)
        return std::nullopt;
    return allCases<OnboardingStep>()[std::size_t(index - 2)];
}

QString title(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::welcome:
        return QCoreApplication::translate("OnboardingStep", "Witaj");
    case OnboardingStep::permissions:
        return QCoreApplication::translate("OnboardingStep", "Uprawnienia");
    case OnboardingStep::model:
        return QCoreApplication::translate("OnboardingStep", "Model");
    case OnboardingStep::shortcut:
        return QCoreApplication::translate("OnboardingStep", "Skrót");
    case OnboardingStep::tryIt:
        return QCoreApplication::translate("OnboardingStep", "Wypróbuj");
    }
    return {};
}

} // namespace OnboardingSteps
