/*
 * Builds the options of the language menu by asking ICU for the name of each code in the given
 * locale and sorting by that locale's rules. The automatic entry is no language ICU could name, so
 * the app translates it and keeps it out of the sort.
 */
#include "UI/Recorder/RecorderLanguageOptions.h"

#include "App/Base/AppLanguage.h"
#include "Transcription/TranscriptionLanguages.h"

#include <QCollator>
#include <QCoreApplication>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace RecorderLanguageOptions {
namespace {

QString autoName()
{
    return QCoreApplication::translate("RecorderLanguageOptions", "Automatycznie");
}

// ICU answers the code itself when it has no name for it.
std::optional<QString> localeName(const QString &code, const QLocale &locale)
{
    const icu::Locale language(code.toLatin1().constData());
    const icu::Locale display(locale.name().toLatin1().constData());
    icu::UnicodeString name;
    language.getDisplayLanguage(display, name);
    // The length is passed because ICU's buffer need not end in a null; `fromUtf16` copies it
    // before `name` goes away.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(name.getBuffer()), name.length());
    if (text.compare(code, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return text;
}

} // namespace

QString name(const QString &code, const QLocale &locale)
{
    if (code == QLatin1String("auto"))
        return autoName();
    const std::optional<QString> found = localeName(code, locale);
    if (!found || found->isEmpty())
        return code.toUpper();
    // In Polish, "en" comes back as "angielski" and leaves as "Angielski".
    return found->left(1).toUpper() + found->mid(1);
}

QList<Option> all(const QLocale &locale)
{
    QList<Option> options;
    for (const QLatin1StringView code : TranscriptionLanguages::codes)
        options.append({QString(code), name(QString(code), locale)});
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that compare equal keep the order of the code table.
    std::stable_sort(options.begin(), options.end(), [&](const Option &a, const Option &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    // Added after the sort, so it stays first whatever its translation.
    options.prepend({QStringLiteral("auto"), autoName()});
    return options;
}

QList<Option> all()
{
    return all(AppLocale::current());
}

} // namespace RecorderLanguageOptions
