#pragma once

#include "Support/RawValue.h"

#include <QString>

#include <optional>

// The five steps of the onboarding, in their order. The raw value is what
// the "onboarding.step" setting stores; "tryit" is all lower case.
enum class OnboardingStep { welcome, permissions, model, shortcut, tryIt };

template<>
struct RawValues<OnboardingStep>
{
    static constexpr std::array<std::pair<OnboardingStep, const char *>, 5> table{{
        {OnboardingStep::welcome, "welcome"},
        {OnboardingStep::permissions, "permissions"},
        {OnboardingStep::model, "model"},
        {OnboardingStep::shortcut, "shortcut"},
        {OnboardingStep::tryIt, "tryit"},
    }};
};

namespace OnboardingSteps {

inline constexpr int count = int(RawValues<OnboardingStep>::table.size());

// 1 for welcome up to 5 for try-it.
int position(OnboardingStep step);
std::optional<OnboardingStep> next(OnboardingStep step);
std::optional<OnboardingStep> previous(OnboardingStep step);
// "Witaj", "Uprawnienia", "Model", "Skrót", "Wypróbuj", translated.
QString title(OnboardingStep step);

} // namespace OnboardingSteps
