/*
 * Turns an AI mode into the short texts shown for it: kind title, explanation, time labels and the
 * decision about the badge. The functions keep no state and look up their translations on each
 * call. Both time labels go through number(), and showsKindBadge() compares a mode's name with the
 * translated title().
 */
#include "UI/Main/Modes/AIModeTexts.h"

#include "Enhancement/AIModeList.h"
#include "Enhancement/BuiltInAIModes.h"

#include <QCoreApplication>

#include <cmath>

namespace AIModeTexts {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AIModeTexts", text);
}

QString number(double value, const QLocale &locale)
{
    // Rounding comes before the whole-number test: 2.96 becomes 3.0 and prints without a decimal,
    // while 1.54 becomes 1.5 and keeps one.
    const double rounded = std::round(value * 10) / 10;
    if (rounded == std::trunc(rounded))
        return locale.toString(static_cast<qlonglong>(rounded));
    return locale.toString(rounded, 'f', 1);
}

// Spaces and tabs, not line breaks, trimmed at both ends.
QString trimmedOfSpaces(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isSpace = [](QChar c) {
        return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r');
    };
    while (start < end && isSpace(text.at(start)))
        ++start;
    while (end > start && isSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString title(AIModeKind kind)
{
    return kind == AIModeKind::cleanup ? tr("Czyszczenie") : tr("Przeróbka");
}

QString explanation(AIModeKind kind)
{
    return kind == AIModeKind::cleanup
               ? tr("Tylko poprawia: ten sam język i sens, długość zbliżona do dyktatu. Do 3 "
                    "słów AI jest pomijane.")
               : tr("Przerabia tekst: tłumaczy, porządkuje, zmienia formę. Odrzucana jest "
                    "tylko pusta lub ucięta odpowiedź.");
}

std::optional<AIMode> shippedVersion(const AIMode &mode)
{
    if (!mode.builtInKey)
        return std::nullopt;
    for (const AIMode &shipped : BuiltInAIModes::all()) {
        if (shipped.builtInKey == mode.builtInKey)
            return shipped;
    }
    return std::nullopt;
}

QString limitLabel(const AIMode &mode, const QLocale &locale)
{
    return tr("limit %1 s").arg(number(AIModeList::clampedDeadline(mode.deadlineSeconds), locale));
}

QString secondsLabel(double seconds, const QLocale &locale)
{
    return tr("%1 s").arg(number(seconds, locale));
}

bool showsKindBadge(const AIMode &mode, const QLocale &locale)
{
    // Case and outer spaces are ignored, so a cleanup mode named " Czyszczenie " gets no badge in
    // Polish. A line break at either end is not trimmed and counts as a difference.
    return locale.toLower(trimmedOfSpaces(mode.name)) != locale.toLower(title(mode.kind));
}

} // namespace AIModeTexts
