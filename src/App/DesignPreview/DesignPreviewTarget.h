/*
 * Ties together three forms of a preview screen: the enumerator used in code, its text name, and
 * the window description that kind() derives from it. The RawValues specialisation holds the
 * names, and Kind is a variant of small value types that carry just what their window needs. A new
 * screen takes an enumerator, a table row with the array size raised, and a case in kind().
 */
#pragma once

#include "App/Base/WidgetDebugState.h"
#include "Support/RawValue.h"
#include "UI/Main/MainSection.h"

#include <QString>

#include <optional>
#include <variant>

// The onboarding's five steps, as the preview names them.
enum class PreviewOnboardingStep { welcome, permissions, model, shortcut, tryIt };

// Every screen the design preview can show.
enum class DesignPreviewTarget {
    widgetCompact,
    widgetCompactMode,
    widgetExpanded,
    widgetTranscribing,
    widgetEnhancing,
    onboardingWelcome,
    onboardingPermissions,
    onboardingModel,
    onboardingShortcut,
    onboardingTryIt,
    mainPulpit,
    mainSpotkania,
    mainNotatki,
    mainHistoria,
    mainPlik,
    mainSlownik,
    mainModele,
    mainUstawienia,
    glassGallery,
    correction,
};

template<>
struct RawValues<DesignPreviewTarget>
{
    // The size must match the rows: with one row too few the last pair would be value-initialised,
    // giving widgetCompact a second entry with a null name, and one too many would not compile.
    // Names do not follow mechanically from the enumerators: correction is "popraw", and
    // onboardingTryIt is "onboarding-tryit".
    static constexpr std::array<std::pair<DesignPreviewTarget, const char *>, 20> table{{
        {DesignPreviewTarget::widgetCompact, "widget-compact"},
        {DesignPreviewTarget::widgetCompactMode, "widget-compact-mode"},
        {DesignPreviewTarget::widgetExpanded, "widget-expanded"},
        {DesignPreviewTarget::widgetTranscribing, "widget-transcribing"},
        {DesignPreviewTarget::widgetEnhancing, "widget-enhancing"},
        {DesignPreviewTarget::onboardingWelcome, "onboarding-welcome"},
        {DesignPreviewTarget::onboardingPermissions, "onboarding-permissions"},
        {DesignPreviewTarget::onboardingModel, "onboarding-model"},
        {DesignPreviewTarget::onboardingShortcut, "onboarding-shortcut"},
        {DesignPreviewTarget::onboardingTryIt, "onboarding-tryit"},
        {DesignPreviewTarget::mainPulpit, "main-pulpit"},
        {DesignPreviewTarget::mainSpotkania, "main-spotkania"},
        {DesignPreviewTarget::mainNotatki, "main-notatki"},
        {DesignPreviewTarget::mainHistoria, "main-historia"},
        {DesignPreviewTarget::mainPlik, "main-plik"},
        {DesignPreviewTarget::mainSlownik, "main-slownik"},
        {DesignPreviewTarget::mainModele, "main-modele"},
        {DesignPreviewTarget::mainUstawienia, "main-ustawienia"},
        {DesignPreviewTarget::glassGallery, "glass-gallery"},
        {DesignPreviewTarget::correction, "popraw"},
    }};
};

namespace DesignPreviewTargets {

struct Widget
{
    WidgetDebugState state;
    // Left out of the braces, this means the compact form.
    bool expanded = false;
    // Compares member by member. Comparing two Kind values needs this operator on each alternative
    // of the variant.
    bool operator==(const Widget &) const = default;
};
struct Onboarding
{
    PreviewOnboardingStep step;
    bool operator==(const Onboarding &) const = default;
};
struct Main
{
    MainSection section;
    bool operator==(const Main &) const = default;
};
struct GlassGallery
{
    // With no members any two are equal, so being the alternative held in Kind is all this type
    // says.
    bool operator==(const GlassGallery &) const = default;
};
struct Correction
{
    bool operator==(const Correction &) const = default;
};

// Which kind of window a target needs.
using Kind = std::variant<Widget, Onboarding, Main, GlassGallery, Correction>;

Kind kind(DesignPreviewTarget target);
// The twenty names in order, one space apart.
QString listing();
// Whether this build shows the target; the others belong to screens not
// built yet.
bool isAvailable(DesignPreviewTarget target);

} // namespace DesignPreviewTargets
