#pragma once

#include <QList>
#include <QLocale>
#include <QString>

// The transcription languages the recorder's language menu offers.
namespace RecorderLanguageOptions {

struct Option
{
    QString code;
    QString name;
    bool operator==(const Option &) const = default;
};

// "Automatycznie" for "auto"; else the locale's name of the language with a
// capital first letter, or the code in upper case when it has none.
QString name(const QString &code, const QLocale &locale);
// The automatic option, then the languages of speech recognition sorted
// by their names in `locale` (the interface locale by default).
QList<Option> all(const QLocale &locale);
QList<Option> all();

} // namespace RecorderLanguageOptions
