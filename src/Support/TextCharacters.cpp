/*
 * Walks text by grapheme cluster, the unit a reader sees as one character, using Qt's boundary
 * finder. split and count are built on forEach, while left runs its own finder so that it can stop
 * early. The classifiers look at a cluster's first code point, and the trimming and splitting
 * helpers work without clusters.
 */
#include "Support/TextCharacters.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace TextCharacters {
namespace {

// Reads index 0, so callers must rule out an empty view first. A lone surrogate becomes the
// replacement character, which is neither a letter nor a space.
char32_t firstCodePoint(QStringView character)
{
    const QChar first = character.at(0);
    if (first.isHighSurrogate() && character.size() > 1 && character.at(1).isLowSurrogate()) {
        return QChar::surrogateToUcs4(first, character.at(1));
    }
    return first.isSurrogate() ? char32_t(QChar::ReplacementCharacter) : first.unicode();
}

} // namespace

void forEach(QStringView text, const std::function<void(QStringView)> &visit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        // visit never receives an empty view.
        if (end > start) {
            visit(text.sliced(start, end - start));
        }
        start = end;
    }
}

QStringList split(const QString &text)
{
    QStringList characters;
    forEach(text,
            [&characters](QStringView character) { characters.append(character.toString()); });
    return characters;
}

qsizetype count(QStringView text)
{
    qsizetype characters = 0;
    forEach(text, [&characters](QStringView) { ++characters; });
    return characters;
}

QString left(QStringView text, qsizetype characters)
{
    if (characters <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype end = 0;
    // With 2 characters asked of "e", a combining accent, "b" and "c", the boundaries are 2 and 3,
    // so the first three code units are returned.
    for (qsizetype taken = 0; taken < characters; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text.toString();
        end = next;
    }
    return text.first(end).toString();
}

bool isLetterOrNumber(QStringView character)
{
    return !character.isEmpty() && QChar::isLetterOrNumber(firstCodePoint(character));
}

bool isWhiteSpace(QStringView character)
{
    return !character.isEmpty() && QChar::isSpace(firstCodePoint(character));
}

bool isPunctuationSymbolOrSpace(char32_t codePoint)
{
    // Tabs and line breaks are control characters and fall to the default, as do the line and
    // paragraph separators.
    switch (QChar::category(codePoint)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
    case QChar::Separator_Space:
        return true;
    default:
        return false;
    }
}

bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmed(const QString &text, const std::function<bool(QChar)> &trims)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trims(text[begin]))
        ++begin;
    // Stopping at begin leaves an empty slice when every unit was trimmed. The predicate sees
    // single UTF-16 units, so half of a surrogate pair at a time.
    while (end > begin && trims(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QStringList splitAtWhitespace(const QString &text)
{
    // Without the Unicode option \s would match ASCII white space only, and a no-break space would
    // not split.
    static const QRegularExpression whitespace(QStringLiteral(R"(\s+)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return text.split(whitespace, Qt::SkipEmptyParts);
}

} // namespace TextCharacters
