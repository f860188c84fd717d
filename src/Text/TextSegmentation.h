#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Language recognition and sentence and word tokenising for the paragraph
// layout. Language codes are short BCP 47 codes ("pl", "en", "zh-Hant").
namespace TextSegmentation {

// The dominant language when the recogniser is confident, else nothing.
std::optional<QString> dominantLanguage(const QString &text);
// The sentences of `text`, in order, as the tokenizer for `language` cuts it.
QStringList sentences(const QString &text, const QString &language);
// The number of word tokens (punctuation and spaces are not tokens).
int wordCount(const QString &text, const QString &language);

// User-perceived characters (grapheme clusters).
int characterCount(const QString &text);

// The pieces of `text` between runs of Unicode white space, none empty.
QStringList splitAtWhitespace(const QString &text);

} // namespace TextSegmentation
