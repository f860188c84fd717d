#pragma once

#include <QString>
#include <QStringList>

// Text as user-perceived characters (grapheme clusters), for rules that
// count or slice characters the way a reader sees them.
namespace TextCharacters {

QStringList split(const QString &text);
qsizetype count(const QString &text);
bool isLetterOrNumber(const QString &character);
bool isWhiteSpace(const QString &character);
// One code point of a punctuation or symbol category, or a space separator.
bool isPunctuationSymbolOrSpace(char32_t codePoint);

} // namespace TextCharacters
