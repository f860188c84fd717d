#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Typed text to search terms and the full-text match expression.
namespace SearchQuery {

// Folded words of at least 3 characters, stemmed, each once in first-seen
// order; nothing when none is left.
std::optional<QStringList> terms(const QString &query);
// Light stemming of one folded Polish word.
QString stem(const QString &word);
// Every term quoted (inner quotes doubled), joined by AND or OR.
QString match(const QStringList &terms, bool all);

} // namespace SearchQuery
