/*
 * Turns what the user typed as a meeting title into the single line to store, or into nothing when
 * there is no change to store.
 */
#include "Data/MeetingRecord.h"

std::optional<QString> MeetingRecord::editedTitle(const QString &typed, const QString &current)
{
    QString title = typed;
    for (QChar &c : title) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r' || u == 0x85 || u == 0x2028 ||
            u == 0x2029)
            c = QLatin1Char(' ');
    }
    qsizetype begin = 0;
    qsizetype end = title.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(title[begin]))
        ++begin;
    while (end > begin && blank(title[end - 1]))
        --end;
    title = title.mid(begin, end - begin);
    // Compared after the cleaning, so " Plan\n" typed over "Plan" counts as unchanged.
    if (title.isEmpty() || title == current)
        return std::nullopt;
    return title;
}
