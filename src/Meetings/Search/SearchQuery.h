#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Typed text to search terms and the full-text match expression.
namespace SearchQuery {

// The largest query searched, in characters, and the most different words
// of three characters or more in it: a pasted page of text fits, while a
// query past either is refused before any search work is done.
constexpr qsizetype maximumLength = qsizetype(4) << 20;
constexpr int maximumWords = 1000;

enum class Fit { fits, tooLong, tooManyWords };
// Reads the query only as far as needed to tell.
Fit fit(const QString &query);

// Folded words of at least 3 characters, stemmed, each once in first-seen
// order; nothing when none is left.
std::optional<QStringList> terms(const QString &query);
// Light stemming of one folded Polish word.
QString stem(const QString &word);
// Every term quoted (inner quotes doubled), joined by AND or OR.
QString match(const QStringList &terms, bool all);

} // namespace SearchQuery
