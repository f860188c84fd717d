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

} // namespace TextCharacters
