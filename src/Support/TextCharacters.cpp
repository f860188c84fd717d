#include "Support/TextCharacters.h"

#include <QTextBoundaryFinder>

namespace TextCharacters {

QStringList split(const QString &text)
{
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start) {
            characters.append(text.mid(start, end - start));
        }
        start = end;
    }
    return characters;
}

qsizetype count(const QString &text)
{
    return split(text).size();
}

bool isLetterOrNumber(const QString &character)
{
    if (character.isEmpty()) {
        return false;
    }
    const char32_t first = character.toUcs4().value(0);
    return QChar::isLetterOrNumber(first);
}

bool isWhiteSpace(const QString &character)
{
    if (character.isEmpty()) {
        return false;
    }
    const char32_t first = character.toUcs4().value(0);
    return QChar::isSpace(first);
}

bool isPunctuationSymbolOrSpace(char32_t codePoint)
{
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

} // namespace TextCharacters
