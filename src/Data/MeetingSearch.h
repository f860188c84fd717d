#pragma once

#include <QList>
#include <QString>

// The one text fold behind every stored search text and every query run
// against them: case and accents ignored, no locale, the barred l as l.
namespace MeetingSearch {

// Accents removed, case folded, lower-cased, then every "ł" as "l".
QString fold(const QString &text);

// Trimmed of white space at both ends, then folded.
QString foldQuery(const QString &query);

// " " + fold(text) for each text, joined with nothing between them.
QString transcript(const QList<QString> &texts);

} // namespace MeetingSearch
