/*
 * Provides one compile-time table of language codes, shared by the files that include it.
 */
#pragma once

#include <QLatin1StringView>

#include <array>

// The languages speech recognition is offered in, by code.
namespace TranscriptionLanguages {

// Sorted by code. The size must follow the entries: one too many does not compile, while one too
// few leaves a null string at the end. "auto" is a request value, not an entry.
inline constexpr std::array<QLatin1StringView, 25> codes{
    QLatin1StringView("bg"), QLatin1StringView("cs"), QLatin1StringView("da"),
    QLatin1StringView("de"), QLatin1StringView("el"), QLatin1StringView("en"),
    QLatin1StringView("es"), QLatin1StringView("et"), QLatin1StringView("fi"),
    QLatin1StringView("fr"), QLatin1StringView("hr"), QLatin1StringView("hu"),
    QLatin1StringView("it"), QLatin1StringView("lt"), QLatin1StringView("lv"),
    QLatin1StringView("mt"), QLatin1StringView("nl"), QLatin1StringView("pl"),
    QLatin1StringView("pt"), QLatin1StringView("ro"), QLatin1StringView("ru"),
    QLatin1StringView("sk"), QLatin1StringView("sl"), QLatin1StringView("sv"),
    QLatin1StringView("uk")};

} // namespace TranscriptionLanguages
