#pragma once

#include "Support/RawValue.h"

#include <QString>

// The pages of the main window, in sidebar order. The raw value is the
// page's key.
enum class MainSection { pulpit, spotkania, notatki, historia, plik, slownik, modele, ustawienia };

template<>
struct RawValues<MainSection>
{
    static constexpr std::array<std::pair<MainSection, const char *>, 8> table{{
        {MainSection::pulpit, "pulpit"},
        {MainSection::spotkania, "spotkania"},
        {MainSection::notatki, "notatki"},
        {MainSection::historia, "historia"},
        {MainSection::plik, "plik"},
        {MainSection::slownik, "slownik"},
        {MainSection::modele, "modele"},
        {MainSection::ustawienia, "ustawienia"},
    }};
};

// The page's title in the interface language.
QString title(MainSection section);
// The symbol the sidebar shows for the page.
QString symbol(MainSection section);
