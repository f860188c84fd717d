#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A short excerpt around the first match of the query terms, with the
// matched words marked. Offsets count user-perceived characters of `text`.
struct MeetingSearchSnippet
{
    struct Range
    {
        qsizetype start = 0;
        qsizetype end = 0; // one past the last character
        bool operator==(const Range &) const = default;
    };

    QString text;
    QList<Range> matches;

    bool operator==(const MeetingSearchSnippet &) const = default;

    // `terms` are folded, as SearchQuery::terms gives them; `length` is the
    // window in characters.
    static MeetingSearchSnippet make(const QString &text, const QStringList &terms, int length);

    // Where the terms match in `characters`, widened to whole words and merged.
    static QList<Range> matchesIn(const QStringList &characters, const QStringList &terms);
};
