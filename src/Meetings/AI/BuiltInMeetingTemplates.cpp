/*
 * Builds the fixed list of meeting notes templates and chooses one by ID or by the words of a
 * meeting title. Each template is a function-local static, and all() copies them into one list
 * whose order decides which template wins when several match. Both lookups fall back to the first
 * entry, so general has to stay at the front.
 */
#include "Meetings/AI/BuiltInMeetingTemplates.h"

#include "Data/MeetingSearch.h"

#include <QCoreApplication>

namespace BuiltInMeetingTemplates {
namespace {

QString name(const char *polish)
{
    // The translation is looked up when a template is first made and kept in it; a translator
    // installed later does not change the name.
    return QCoreApplication::translate("MeetingTemplate", polish);
}

MeetingTemplate make(const char *id, const char *polish, QList<QString> keywords)
{
    return MeetingTemplate{QString::fromLatin1(id), name(polish), std::move(keywords)};
}

// The code point that ends just before `index`, or the one at it.
char32_t codePointBefore(const QString &text, qsizetype index)
{
    // Needs an index of at least 1; occursAsWord calls it only after ruling out position 0.
    const QChar last = text.at(index - 1);
    // Joins a surrogate pair into one code point. Half a pair is not a letter, so a letter outside
    // the basic plane would otherwise look like a word boundary.
    if (last.isLowSurrogate() && index >= 2 && text.at(index - 2).isHighSurrogate()) {
        return QChar::surrogateToUcs4(text.at(index - 2), last);
    }
    return last.unicode();
}

char32_t codePointAt(const QString &text, qsizetype index)
{
    const QChar first = text.at(index);
    // The bounds check lets a lone high surrogate at the end of the text be returned as it is.
    if (first.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        return QChar::surrogateToUcs4(first, text.at(index + 1));
    }
    return first.unicode();
}

// Matches a keyword at the start of a word. The keyword must not be empty, because back() is read
// at once; pick checks this first.
bool occursAsWord(const QString &folded, const QString &keyword)
{
    // Keywords ending in a letter may be stems, so "klient" also matches "klientem". One ending in
    // a digit must end the word as well: "1:1" is not found in "1:15", nor in "11:1", where a
    // digit stands before it.
    const bool mustEndWord = keyword.back().isNumber();
    // Goes on from the next position after a rejected match, so a later or overlapping occurrence
    // is still found.
    for (qsizetype at = folded.indexOf(keyword); at >= 0; at = folded.indexOf(keyword, at + 1)) {
        const bool startsWord = at == 0 || !QChar::isLetterOrNumber(codePointBefore(folded, at));
        const qsizetype end = at + keyword.size();
        const bool endsWord = !mustEndWord || end == folded.size() ||
                              !QChar::isLetterOrNumber(codePointAt(folded, end));
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

} // namespace

const MeetingTemplate &general()
{
    static const MeetingTemplate value = make("general", "Ogólne", {});
    return value;
}

const MeetingTemplate &oneOnOne()
{
    static const MeetingTemplate value =
        make("oneOnOne", "1:1",
             {QStringLiteral("1:1"), QStringLiteral("1on1"), QStringLiteral("one on one"),
              QStringLiteral("jeden na jeden")});
    return value;
}

const MeetingTemplate &standup()
{
    static const MeetingTemplate value =
        make("standup", "Standup",
             {QStringLiteral("standup"), QStringLiteral("stand-up"), QStringLiteral("daily"),
              QStringLiteral("codzienn")});
    return value;
}

const MeetingTemplate &client()
{
    // Keywords are lower case and without Polish diacritics, because they are compared with the
    // folded title.
    static const MeetingTemplate value =
        make("client", "Rozmowa z klientem",
             {QStringLiteral("klient"), QStringLiteral("client"), QStringLiteral("demo"),
              QStringLiteral("ofert"), QStringLiteral("sprzedaz"), QStringLiteral("sales")});
    return value;
}

const MeetingTemplate &interview()
{
    static const MeetingTemplate value =
        make("interview", "Rekrutacja",
             {QStringLiteral("rekrutac"), QStringLiteral("interview"), QStringLiteral("kandydat")});
    return value;
}

const MeetingTemplate &lecture()
{
    static const MeetingTemplate value =
        make("lecture", "Wykład / webinar",
             {QStringLiteral("webinar"), QStringLiteral("wyklad"), QStringLiteral("szkoleni"),
              QStringLiteral("prezentac"), QStringLiteral("lecture")});
    return value;
}

const QList<MeetingTemplate> &all()
{
    // The list holds copies, so references from all(), templateWithID and pick point to other
    // objects than general() and its siblings return. Compare templates by id, not by address.
    static const QList<MeetingTemplate> templates{general(), oneOnOne(),  standup(),
                                                  client(),  interview(), lecture()};
    return templates;
}

const MeetingTemplate &templateWithID(const std::optional<QString> &id)
{
    if (id) {
        for (const MeetingTemplate &candidate : all()) {
            if (candidate.id == *id) {
                return candidate;
            }
        }
    }
    return all().front();
}

const MeetingTemplate &pick(const QString &title)
{
    const QString folded = MeetingSearch::fold(title);
    // List order beats position in the title: one with both "klient" and "standup" gives standup,
    // which comes earlier in all().
    for (const MeetingTemplate &candidate : all()) {
        for (const QString &keyword : candidate.keywords) {
            if (!keyword.isEmpty() && occursAsWord(folded, keyword)) {
                return candidate;
            }
        }
    }
    return all().front();
}

} // namespace BuiltInMeetingTemplates
