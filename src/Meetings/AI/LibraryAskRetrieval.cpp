/*
 * Works out what a library question asks for and selects the meetings and transcript parts to
 * answer it from. The question is folded and split into words, which are compared with fixed word
 * lists to find a time period and the terms worth searching. Search hits then rank meetings or
 * move them to the front, and hit segments grow into excerpts with their neighbours. The functions
 * keep no state beyond the constant word sets; the current time and the calendar are passed in.
 */
#include "Meetings/AI/LibraryAskRetrieval.h"

#include "App/Base/AppPaths.h"
#include "Data/MeetingSearch.h"
#include "Meetings/Search/SearchQuery.h"

#include <algorithm>

namespace LibraryAskRetrieval {
namespace {

QSet<QString> setOf(const char *const *words, size_t count)
{
    QSet<QString> set;
    for (size_t i = 0; i < count; ++i) {
        set.insert(QString::fromLatin1(words[i]));
    }
    return set;
}

// Takes the length from the array type, so a list can grow without a count to update.
template<size_t N>
QSet<QString> setOf(const char *const (&words)[N])
{
    return setOf(words, N);
}

// Contains every word of the week, month, previous, rolling and ago lists, so terms() can drop
// them all with this one set. A word added to one of those lists belongs here too. Entries are
// written without Polish diacritics, to match folded words.
const QSet<QString> &timeWords()
{
    static const char *const list[] = {
        "ostatnio",   "niedawno",    "ostatni",      "ostatnia",    "ostatnie",     "ostatnim",
        "ostatniej",  "ostatnich",   "ostatniego",   "zeszly",      "zeszla",       "zeszle",
        "zeszlym",    "zeszlej",     "zeszlego",     "poprzedni",   "poprzednia",   "poprzednie",
        "poprzednim", "poprzedniej", "poprzedniego", "ubiegly",     "ubiegla",      "ubiegle",
        "ubieglym",   "ubieglej",    "ubieglego",    "tydzien",     "tygodnia",     "tygodniu",
        "miesiac",    "miesiaca",    "miesiacu",     "wczoraj",     "przedwczoraj", "dzisiaj",
        "dzis",       "dzisiejsze",  "dzisiejszym",  "dzisiejszej", "temu",         "recent",
        "recently",   "lately",      "latest",       "last",        "previous",     "past",
        "week",       "month",       "yesterday",    "today",       "ago"};
    static const QSet<QString> set = setOf(list);
    return set;
}

const QSet<QString> &weekWords()
{
    static const char *const list[] = {"tydzien", "tygodnia", "tygodniu", "week"};
    static const QSet<QString> set = setOf(list);
    return set;
}

const QSet<QString> &monthWords()
{
    static const char *const list[] = {"miesiac", "miesiaca", "miesiacu", "month"};
    static const QSet<QString> set = setOf(list);
    return set;
}

// Not part of timeWords, since "ten" or "this" alone says nothing about time. The words are in
// stopwords instead, so terms() drops them as well.
const QSet<QString> &thisWords()
{
    static const char *const list[] = {"ten", "tym", "biezacy", "biezacym", "this"};
    static const QSet<QString> set = setOf(list);
    return set;
}

const QSet<QString> &previousWords()
{
    static const char *const list[] = {"zeszly",     "zeszla",     "zeszle",      "zeszlym",
                                       "zeszlej",    "zeszlego",   "poprzedni",   "poprzednia",
                                       "poprzednie", "poprzednim", "poprzedniej", "poprzedniego",
                                       "ubiegly",    "ubiegla",    "ubiegle",     "ubieglym",
                                       "ubieglej",   "ubieglego",  "last",        "previous"};
    static const QSet<QString> set = setOf(list);
    return set;
}

// These mean a span that ends now, not a calendar unit: "ostatni tydzien" is the last seven days,
// while "zeszly tydzien" is the calendar week before this one.
const QSet<QString> &rollingWords()
{
    static const char *const list[] = {"ostatni",   "ostatnia",  "ostatnie",   "ostatnim",
                                       "ostatniej", "ostatnich", "ostatniego", "past"};
    static const QSet<QString> set = setOf(list);
    return set;
}

const QSet<QString> &agoWords()
{
    static const char *const list[] = {"temu", "ago"};
    static const QSet<QString> set = setOf(list);
    return set;
}

// Besides grammar words this holds words for meeting and talking, which in a question about
// meetings would tell little apart.
const QSet<QString> &stopwords()
{
    static const char *const list[] = {
        "i",         "a",         "o",          "w",           "z",           "na",
        "do",        "ze",        "sie",        "jak",         "co",          "czy",
        "to",        "ten",       "ta",         "jest",        "byl",         "byla",
        "bylo",      "byly",      "byli",       "mamy",        "nam",         "nas",
        "dla",       "przez",     "przy",       "po",          "od",          "ale",
        "lub",       "oraz",      "ktory",      "ktora",       "ktore",       "ktorzy",
        "kiedy",     "gdzie",     "ile",        "jaki",        "jaka",        "jakie",
        "jakis",     "czym",      "kto",        "kogo",        "komu",        "tym",
        "tej",       "tego",      "jego",       "jej",         "ich",         "mnie",
        "mi",        "moj",       "moja",       "moje",        "nasz",        "nasza",
        "nasze",     "tam",       "tu",         "juz",         "jeszcze",     "tez",
        "tylko",     "wszystkie", "wszystko",   "mowil",       "mowila",      "mowili",
        "mowilismy", "mowiles",   "powiedzial", "powiedziala", "powiedzieli", "rozmawialismy",
        "spotkanie", "spotkania", "spotkaniu",  "spotkaniach", "biezacym",    "biezacy",
        "the",       "and",       "or",         "of",          "in",          "on",
        "at",        "for",       "with",       "about",       "what",        "who",
        "whom",      "when",      "where",      "which",       "how",         "why",
        "did",       "does",      "is",         "are",         "was",         "were",
        "we",        "our",       "my",         "me",          "you",         "it",
        "that",      "this",      "these",      "those",       "any",         "said",
        "say",       "says",      "talk",       "talked",      "meeting",     "meetings",
        "have",      "has",       "had",        "there",       "from",        "to",
        "do"};
    static const QSet<QString> set = setOf(list);
    return set;
}

enum class Reach { current, previous, rolling };
enum class Unit { week, month };

struct QualifiedUnit
{
    Unit unit;
    Reach reach;
};

// Finds the first week or month word that has a qualifier right beside it. "tydzien temu" and
// "last week" give the previous week, "past month" a rolling month. A bare "week" is passed over,
// and the search goes on to the next unit word.
std::optional<QualifiedUnit> qualifiedUnit(const QStringList &words)
{
    for (qsizetype i = 0; i < words.size(); ++i) {
        const bool week = weekWords().contains(words[i]);
        if (!week && !monthWords().contains(words[i])) {
            continue;
        }
        const Unit unit = week ? Unit::week : Unit::month;
        // An empty string stands in at either end of the list; no word set contains one, so it
        // matches nothing.
        const QString before = i > 0 ? words[i - 1] : QString();
        const QString after = i + 1 < words.size() ? words[i + 1] : QString();
        // The only test that looks at the word after the unit, because "temu" and "ago" follow it.
        // It comes first, so it wins over a rolling or current word in front.
        if (previousWords().contains(before) || agoWords().contains(after)) {
            return QualifiedUnit{unit, Reach::previous};
        }
        if (rollingWords().contains(before)) {
            return QualifiedUnit{unit, Reach::rolling};
        }
        if (thisWords().contains(before)) {
            return QualifiedUnit{unit, Reach::current};
        }
    }
    return std::nullopt;
}

QDateTime startOfDay(const QDate &day, const LibraryCalendar &calendar)
{
    // Gives the first valid moment of the day in that zone, which is not midnight where a clock
    // change skips it.
    return day.startOfDay(calendar.timeZone);
}

DateInterval dayPeriod(const QDate &day, const LibraryCalendar &calendar)
{
    // Ends at the start of the next day and not 24 hours later, so a day with a clock change gets
    // its real length.
    return {startOfDay(day, calendar), startOfDay(day.addDays(1), calendar)};
}

DateInterval unitContaining(const QDate &day, Unit unit, const LibraryCalendar &calendar)
{
    if (unit == Unit::week) {
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Wednesday goes back two days,
        // Sunday six and Monday none.
        const QDate monday = day.addDays(1 - day.dayOfWeek());
        return {startOfDay(monday, calendar), startOfDay(monday.addDays(7), calendar)};
    }
    // Starting from the first of the month, addMonths(1) lands on the first of the next one,
    // whatever the month's length.
    const QDate first(day.year(), day.month(), 1);
    return {startOfDay(first, calendar), startOfDay(first.addMonths(1), calendar)};
}

QString segmentKey(const MeetingSegmentRecord &segment)
{
    return AppPaths::idText(segment.id);
}

// Leaves out echo segments and sorts the rest by start time. The ID breaks ties, so equal starts
// give the same order on each run.
QList<MeetingSegmentRecord> spokenInOrder(const QList<MeetingSegmentRecord> &segments)
{
    QList<MeetingSegmentRecord> spoken;
    std::copy_if(segments.begin(), segments.end(), std::back_inserter(spoken),
                 [](const MeetingSegmentRecord &segment) { return !segment.isEcho; });
    std::sort(spoken.begin(), spoken.end(), [](const auto &a, const auto &b) {
        if (a.start != b.start) {
            return a.start < b.start;
        }
        return segmentKey(a) < segmentKey(b);
    });
    return spoken;
}

} // namespace

// Splits the folded question at everything that is not a letter or a digit: "stand-up, 1:1" gives
// stand, up, 1 and 1. Order and duplicates are kept, because qualifiedUnit looks at neighbours.
QStringList words(const QString &question)
{
    QStringList result;
    QString current;
    for (const QChar c : MeetingSearch::fold(question)) {
        if (c.isLetterOrNumber()) {
            current += c;
        } else if (!current.isEmpty()) {
            result.append(current);
            current.clear();
        }
    }
    // The last word has no separator after it and would be lost without this.
    if (!current.isEmpty()) {
        result.append(current);
    }
    return result;
}

bool isAboutTime(const QString &question)
{
    const QStringList list = words(question);
    for (const QString &word : list) {
        // A week or month word does not count by itself; it needs a qualifier, which the call
        // below looks for. "recently" is enough alone.
        if (timeWords().contains(word) && !weekWords().contains(word) &&
            !monthWords().contains(word)) {
            return true;
        }
    }
    return qualifiedUnit(list).has_value();
}

// Turns the time words into an interval. Vague ones such as "recently" give none, although
// isAboutTime is true for them, so the two answers can differ.
std::optional<DateInterval> period(const QString &question, const QDateTime &now,
                                   const LibraryCalendar &calendar)
{
    const QStringList list = words(question);
    const QSet<QString> present(list.begin(), list.end());
    // The date is taken in the calendar's zone: late evening in UTC may already be the next day
    // there.
    const QDate today = now.toTimeZone(calendar.timeZone).date();
    static const QStringList todayWords{"dzis",        "dzisiaj",     "dzisiejsze",
                                        "dzisiejszym", "dzisiejszej", "today"};
    // Day words are tested before weeks and months, and today before the others, so a question
    // naming both today and yesterday gets today.
    for (const QString &word : todayWords) {
        if (present.contains(word)) {
            return dayPeriod(today, calendar);
        }
    }
    if (present.contains(QStringLiteral("przedwczoraj"))) {
        return dayPeriod(today.addDays(-2), calendar);
    }
    if (present.contains(QStringLiteral("wczoraj")) ||
        present.contains(QStringLiteral("yesterday"))) {
        return dayPeriod(today.addDays(-1), calendar);
    }
    const std::optional<QualifiedUnit> unit = qualifiedUnit(list);
    if (!unit) {
        return std::nullopt;
    }
    switch (unit->reach) {
    case Reach::current:
        return unitContaining(today, unit->unit, calendar);
    case Reach::previous: {
        // Any day inside the previous unit will do, as unitContaining widens it. From 31 March,
        // addMonths(-1) stops at the last day of February, which is still the right month.
        const QDate back = unit->unit == Unit::week ? today.addDays(-7) : today.addMonths(-1);
        return unitContaining(back, unit->unit, calendar);
    }
    case Reach::rolling: {
        const QDateTime local = now.toTimeZone(calendar.timeZone);
        // Starts at the same local time 7 or 30 days ago and ends now. A rolling month is always
        // 30 days, whatever the calendar month.
        return DateInterval{local.addDays(unit->unit == Unit::week ? -7 : -30), now};
    }
    }
    return std::nullopt;
}

// Removes stopwords and time words before the search sees the question. "What about yesterday"
// leaves nothing, and SearchQuery::terms then gets an empty string.
std::optional<QStringList> terms(const QString &question)
{
    QStringList kept;
    for (const QString &word : words(question)) {
        if (!stopwords().contains(word) && !timeWords().contains(word)) {
            kept.append(word);
        }
    }
    return SearchQuery::terms(kept.join(QLatin1Char(' ')));
}

// Adds up the ranks of each meeting's hits and returns the lowest totals first. Ranks of -1.5 and
// -1 make -2.5, which goes ahead of a single hit of -2. Hits for meetings without an entry in
// dates are ignored.
QList<QUuid> pickMeetings(const QList<SearchHit> &hits, const QHash<QUuid, QDateTime> &dates,
                          int limit)
{
    QHash<QUuid, double> scores;
    QList<QUuid> order;
    for (const SearchHit &hit : hits) {
        if (!dates.contains(hit.meetingID)) {
            continue;
        }
        // Has to run before the addition below, which creates the entry; afterwards no meeting
        // would look new.
        if (!scores.contains(hit.meetingID)) {
            order.append(hit.meetingID);
        }
        scores[hit.meetingID] += hit.rank;
    }
    std::sort(order.begin(), order.end(), [&](const QUuid &a, const QUuid &b) {
        if (scores[a] != scores[b]) {
            return scores[a] < scores[b];
        }
        // Equal totals put the newer meeting first, then go by ID text, so the result does not
        // depend on the order of the hits.
        if (dates[a] != dates[b]) {
            return dates[a] > dates[b];
        }
        return AppPaths::idText(a) < AppPaths::idText(b);
    });
    // A negative length would make mid return the whole list, so a limit of zero or less is
    // answered with an empty one.
    return limit > 0 ? order.mid(0, limit) : QList<QUuid>{};
}

// Keeps the order of the incoming list within both groups and does no sorting, so the caller
// decides what comes first. For meetings A, B, C with a hit in C, fill and a limit of 2, the
// result is C, A.
QList<MeetingRecord> pickByDate(const QList<MeetingRecord> &meetings, const QSet<QUuid> &hits,
                                bool fill, int limit)
{
    QList<MeetingRecord> picked;
    for (const MeetingRecord &meeting : meetings) {
        if (hits.contains(meeting.id)) {
            picked.append(meeting);
        }
    }
    if (fill) {
        for (const MeetingRecord &meeting : meetings) {
            if (!hits.contains(meeting.id)) {
                picked.append(meeting);
            }
        }
    }
    return limit > 0 ? picked.mid(0, limit) : QList<MeetingRecord>{};
}

// Returns each hit segment with the spoken one before and after it, joined into one excerpt where
// these ranges touch. Hits at 1 and 4 mark 0 to 2 and 3 to 5, which makes one excerpt; hits at 1
// and 5 leave segment 3 out and make two.
QList<Excerpt> excerpts(const QSet<QUuid> &hitSegmentIDs,
                        const QList<MeetingSegmentRecord> &segments)
{
    if (hitSegmentIDs.isEmpty()) {
        return {};
    }
    // Echo segments are gone before neighbours are counted, so a hit on an echo marks nothing and
    // an echo never takes a neighbour's place.
    const QList<MeetingSegmentRecord> spoken = spokenInOrder(segments);
    QList<bool> marked(spoken.size(), false);
    for (qsizetype i = 0; i < spoken.size(); ++i) {
        if (hitSegmentIDs.contains(spoken[i].id)) {
            // The range is clamped at both ends, so a hit on the first or last segment has one
            // neighbour.
            for (qsizetype j = std::max<qsizetype>(0, i - 1);
                 j <= std::min(spoken.size() - 1, i + 1); ++j) {
                marked[j] = true;
            }
        }
    }
    QList<Excerpt> result;
    Excerpt run;
    for (qsizetype i = 0; i < spoken.size(); ++i) {
        if (marked[i]) {
            run.append(spoken[i]);
        } else if (!run.isEmpty()) {
            result.append(run);
            run.clear();
        }
    }
    // A run that reaches the last segment is not closed inside the loop.
    if (!run.isEmpty()) {
        result.append(run);
    }
    return result;
}

// Gives the end of the meeting as a single excerpt: with 10 spoken segments and a count of 3,
// those at 7, 8 and 9. A shorter meeting is returned whole.
QList<Excerpt> closing(const QList<MeetingSegmentRecord> &segments, int count)
{
    const QList<MeetingSegmentRecord> spoken = spokenInOrder(segments);
    if (count <= 0 || spoken.isEmpty()) {
        return {};
    }
    return {spoken.mid(std::max<qsizetype>(0, spoken.size() - count))};
}

} // namespace LibraryAskRetrieval
