/*
 * Turns a preview target into the window it needs and lists the target names. kind() picks a
 * variant alternative for the window and fills in its state, step or section, while listing()
 * takes the names from the RawValues table. No state is kept, so call order does not matter.
 */
#include "App/DesignPreview/DesignPreviewTarget.h"

#include <QStringList>

namespace DesignPreviewTargets {

Kind kind(DesignPreviewTarget target)
{
    using T = DesignPreviewTarget;
    // There is no default case, so a compiler that checks enum switches can point out an
    // enumerator added without a window.
    switch (target) {
    // Both names give an equal Widget, so code that must tell them apart has to look at the
    // target, not its kind.
    case T::widgetCompact:
    case T::widgetCompactMode:
        return Widget{WidgetDebugState::recording, false};
    case T::widgetExpanded:
        return Widget{WidgetDebugState::recording, true};
    case T::widgetTranscribing:
        return Widget{WidgetDebugState::transcribing, false};
    case T::widgetEnhancing:
        return Widget{WidgetDebugState::enhancing, false};
    case T::onboardingWelcome:
        return Onboarding{PreviewOnboardingStep::welcome};
    case T::onboardingPermissions:
        return Onboarding{PreviewOnboardingStep::permissions};
    case T::onboardingModel:
        return Onboarding{PreviewOnboardingStep::model};
    case T::onboardingShortcut:
        return Onboarding{PreviewOnboardingStep::shortcut};
    case T::onboardingTryIt:
        return Onboarding{PreviewOnboardingStep::tryIt};
    case T::mainPulpit:
        return Main{MainSection::pulpit};
    case T::mainSpotkania:
        return Main{MainSection::spotkania};
    case T::mainNotatki:
        return Main{MainSection::notatki};
    case T::mainHistoria:
        return Main{MainSection::historia};
    case T::mainPlik:
        return Main{MainSection::plik};
    case T::mainSlownik:
        return Main{MainSection::slownik};
    case T::mainModele:
        return Main{MainSection::modele};
    case T::mainUstawienia:
        return Main{MainSection::ustawienia};
    case T::glassGallery:
        return GlassGallery{};
    case T::correction:
        return Correction{};
    }
    // Reached only by a value outside the enumerators, such as one cast from an int.
    return GlassGallery{};
}

QString listing()
{
    QStringList names;
    for (const DesignPreviewTarget target : allCases<DesignPreviewTarget>())
        names.append(rawValue(target));
    // No name holds a space, so splitting the result at spaces gives the names back.
    return names.join(QLatin1Char(' '));
}

bool isAvailable(DesignPreviewTarget)
{
    return true;
}

} // namespace DesignPreviewTargets
