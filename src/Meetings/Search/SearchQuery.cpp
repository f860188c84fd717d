/*
 * Typed text is folded, cut into runs of letters and digits, and reduced to short stems that are
 * quoted into a full-text expression. The limit check and the term list walk words through the
 * same helper, so they agree on what a word is; the check counts different words before stemming,
 * while the list keeps different stems. The words are views into the folded string, so that string
 * has to outlive the walk.
 */
#include "Meetings/Search/SearchQuery.h"

#include "Data/MeetingSearch.h"
#include "Support/TextCharacters.h"

#include <QSet>

namespace SearchQuery {
namespace {

// Each maximal run of letter or number characters, as a view of the text,
// until `use` returns false: a long text makes no list of its words.
template<typename Use>
void forEachWord(const QString &folded, Use &&use)
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool going = true;
    TextCharacters::forEach(folded, [&](QStringView character) {
        if (!going)
            return;
        const qsizetype at = character.data() - folded.data();
        if (TextCharacters::isLetterOrNumber(character)) {
            // Equal start and end mean that no word is open. In "ab, cd" the comma hands out 0 to
            // 2 and sets start to 2, and "c" then moves start to 4.
            if (end == start) {
                start = at;
            }
            end = at + character.size();
        } else if (end > start) {
            going = use(QStringView(folded).sliced(start, end - start));
            start = end;
        }
    });
    // A text that ends inside a word has no separator after it to hand that word out.
    if (going && end > start) {
        use(QStringView(folded).sliced(start, end - start));
    }
}

// The different words of at least 3 characters, in first-seen order, each
// once, until `use` returns false.
template<typename Use>
void forEachNewWord(const QString &folded, Use &&use)
{
    QSet<QStringView> seen; // a pasted text repeats its words: each is taken once
    forEachWord(folded, [&](QStringView word) {
        // Returning true skips the word and keeps the walk going; false would end it.
        if (seen.contains(word) || TextCharacters::count(word) < 3)
            return true;
        seen.insert(word);
        return use(word);
    });
}

} // namespace

// The first ending that leaves at least three characters is cut off, and the rest is held to six;
// without such an ending the length decides. "domami", "domem" and "domu" all become "dom".
QString stem(const QString &word)
{
    const QStringList characters = TextCharacters::split(word);
    const auto prefix = [&characters](qsizetype count) {
        return characters.mid(0, count).join(QString());
    };
    static const QStringList suffixes{
        QStringLiteral("cie"), QStringLiteral("ach"), QStringLiteral("ami"), QStringLiteral("ie"),
        QStringLiteral("om"),  QStringLiteral("ow"),  QStringLiteral("em")};
    for (const QString &suffix : suffixes) {
        // "cie" is tried before "ie", yet a word too short for the longer ending can still lose
        // the shorter one: "zycie" would keep two characters without "cie", so it becomes "zyc".
        if (word.endsWith(suffix) && characters.size() - suffix.size() > 2) {
            return prefix(std::min<qsizetype>(characters.size() - suffix.size(), 6));
        }
    }
    const qsizetype length = characters.size();
    if (length <= 3) {
        return word;
    }
    if (length == 4) {
        static const QStringList vowels{"a", "e", "i", "o", "u", "y"};
        return vowels.contains(characters.last()) ? prefix(3) : word;
    }
    if (length <= 7) {
        return prefix(length - 1);
    }
    return prefix(6);
}

std::optional<QStringList> terms(const QString &query)
{
    QStringList result;
    QSet<QString> seen;
    const QString folded = MeetingSearch::fold(query);
    forEachNewWord(folded, [&](QStringView word) {
        const QString stemmed = stem(word.toString());
        // Different words can share a stem, so the stems need a set of their own.
        if (!seen.contains(stemmed)) {
            seen.insert(stemmed);
            result.append(stemmed);
        }
        return true;
    });
    if (result.isEmpty()) {
        return std::nullopt;
    }
    return result;
}

Fit fit(const QString &query)
{
    if (query.size() > maximumLength)
        return Fit::tooLong;
    int words = 0;
    const QString folded = MeetingSearch::fold(query);
    // The walk stops at word 1001, which leaves the count just above the limit for the test below.
    forEachNewWord(folded, [&words](QStringView) { return ++words <= maximumWords; });
    return words > maximumWords ? Fit::tooManyWords : Fit::fits;
}

QString match(const QStringList &terms, bool all)
{
    QStringList quoted;
    for (QString term : terms) {
        quoted.append(QLatin1Char('"') + term.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                      QLatin1Char('"'));
    }
    return quoted.join(all ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
}

} // namespace SearchQuery
