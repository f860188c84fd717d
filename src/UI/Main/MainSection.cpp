/*
 * Maps each page to a translated title and to a symbol name. Both switches leave out a default
 * case, so a compiler that warns about unhandled enumerators can point at a page added to the enum
 * but not here.
 */
#include "UI/Main/MainSection.h"

#include <QCoreApplication>

// Translates at each call, so a change of translator shows in the next call but not in strings
// already handed out.
QString title(MainSection section)
{
    switch (section) {
    case MainSection::pulpit:
        return QCoreApplication::translate("MainSection", "Pulpit");
    case MainSection::spotkania:
        return QCoreApplication::translate("MainSection", "Spotkania");
    case MainSection::notatki:
        return QCoreApplication::translate("MainSection", "Notatki");
    case MainSection::historia:
        return QCoreApplication::translate("MainSection", "Historia");
    case MainSection::plik:
        return QCoreApplication::translate("MainSection", "Transkrypcja pliku");
    case MainSection::slownik:
        return QCoreApplication::translate("MainSection", "Słownik");
    case MainSection::modele:
        return QCoreApplication::translate("MainSection", "Modele");
    case MainSection::ustawienia:
        return QCoreApplication::translate("MainSection", "Ustawienia");
    }
    // Reached when the value matches no enumerator, as after a bad cast: the caller gets an empty
    // title.
    return {};
}

QString symbol(MainSection section)
{
    switch (section) {
    case MainSection::pulpit:
        return QStringLiteral("chart.bar.xaxis");
    case MainSection::spotkania:
        return QStringLiteral("person.2.wave.2");
    case MainSection::notatki:
        return QStringLiteral("note.text");
    case MainSection::historia:
        return QStringLiteral("clock.arrow.circlepath");
    case MainSection::plik:
        return QStringLiteral("doc.badge.plus");
    case MainSection::slownik:
        return QStringLiteral("character.book.closed");
    case MainSection::modele:
        return QStringLiteral("cpu");
    case MainSection::ustawienia:
        return QStringLiteral("gearshape");
    }
    return {};
}
