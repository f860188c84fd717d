/*
 * Turns the seconds between two moments into a phrase by trying ever larger units, then picking
 * the Polish plural form for the whole number of units.
 */
#include "UI/Main/Dictionary/RelativeDateText.h"

namespace {

enum class PolishForm { one, few, many };

// The last two digits can overrule the last one: 22 is few, but 12 and 112 are many. 21 is many
// too, as only 1 itself is one.
PolishForm polishForm(qint64 count)
{
    if (count == 1)
        return PolishForm::one;
    const qint64 lastDigit = count % 10;
    const qint64 lastTwo = count % 100;
    if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14))
        return PolishForm::few;
    return PolishForm::many;
}

} // namespace

QString RelativeDateText::text(const QDateTime &date, const QDateTime &now)
{
    const qint64 seconds = date.secsTo(now);
    // Each Polish form is its own catalogue entry, so English words them as
    // it likes.
    const auto ago = [](qint64 count, const QString &one, const QString &few, const QString &many) {
        switch (polishForm(count)) {
        case PolishForm::one:
            return one;
        case PolishForm::few:
            return few.arg(count);
        case PolishForm::many:
            break;
        }
        return many.arg(count);
    };
    if (seconds < 60)
        return tr("teraz");
    if (seconds < 3600)
        return ago(seconds / 60, tr("minutę temu"), tr("%1 minuty temu"), tr("%1 minut temu"));
    // Division drops the remainder, so 7199 seconds is still one hour.
    if (seconds < 86400)
        return ago(seconds / 3600, tr("godzinę temu"), tr("%1 godziny temu"), tr("%1 godzin temu"));
    // Days are full spans of 24 hours, not calendar dates.
    const qint64 days = seconds / 86400;
    if (days == 1)
        return tr("wczoraj");
    // Only 2 to 6 get here, and they share one form.
    if (days < 7)
        return tr("%1 dni temu").arg(days);
    if (days < 30)
        return ago(days / 7, tr("tydzień temu"), tr("%1 tygodnie temu"), tr("%1 tygodni temu"));
    if (days < 365)
        return ago(days / 30, tr("miesiąc temu"), tr("%1 miesiące temu"), tr("%1 miesięcy temu"));
    return ago(days / 365, tr("rok temu"), tr("%1 lata temu"), tr("%1 lat temu"));
}
