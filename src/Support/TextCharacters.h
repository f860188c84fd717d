#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// Text as user-perceived characters (grapheme clusters), for rules that
// count or slice characters the way a reader sees them.
namespace TextCharacters {

// Calls `visit` with each character in order, as a view into `text`; one
// pass, nothing copied.
void forEach(QStringView text, const std::function<void(QStringView)> &visit);
QStringList split(const QString &text);
qsizetype count(QStringView text);
// The first `characters` characters of `text` (all of it when shorter).
QString left(QStringView text, qsizetype characters);
// By the character's first code point.
bool isLetterOrNumber(QStringView character);
bool isWhiteSpace(QStringView character);
// One code point of a punctuation or symbol category, or a space separator.
bool isPunctuationSymbolOrSpace(char32_t codePoint);

// A tab or a space separator: white space within a line.
bool isHorizontalSpace(QChar c);
// `text` without the characters `trims` accepts at either end.
QString trimmed(const QString &text, const std::function<bool(QChar)> &trims);
// The runs of `text` between white space, none empty.
QStringList splitAtWhitespace(const QString &text);

} // namespace TextCharacters
