#include "Meetings/Search/SearchQuery.h"

#include "Data/MeetingSearch.h"
#include "Support/TextCharacters.h"

#include <QSet>

namespace SearchQuery {
namespace {

// Maximal runs of letter or number characters, cut out of the text in one
// pass.
QStringList words(const QString &folded)
{
    QStringList result;
    qsizetype start = 0;
    qsizetype end = 0;
    TextCharacters::forEach(folded, [&](QStringView character) {
        const qsizetype at = character.data() - folded.data();
        if (TextCharacters::isLetterOrNumber(character)) {
            if (end == start) {
                start = at;
            }
            end = at + character.size();
        } else if (end > start) {
            result.append(folded.sliced(start, end - start));
            start = end;
        }
    });
    if (end > start) {
        result.append(folded.sliced(start, end - start));
    }
    return result;
}

} // namespace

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
    QSet<QString> seenWords; // a pasted text repeats its words: each is stemmed once
    for (const QString &word : words(MeetingSearch::fold(query))) {
        if (seenWords.contains(word)) {
            continue;
        }
        seenWords.insert(word);
        if (TextCharacters::count(word) < 3) {
            continue;
        }
        const QString stemmed = stem(word);
        if (!seen.contains(stemmed)) {
            seen.insert(stemmed);
            result.append(stemmed);
        }
    }
    if (result.isEmpty()) {
        return std::nullopt;
    }
    return result;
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
