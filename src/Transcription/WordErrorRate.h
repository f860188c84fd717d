#pragma once

#include <QString>
#include <QStringList>

// Word-level errors of a hypothesis against a reference.
struct WordErrorRate
{
    int substitutions = 0;
    int deletions = 0;
    int insertions = 0;
    int words = 0;

    static WordErrorRate compute(const QString &reference, const QString &hypothesis);
    // The normalised words of a text: case and diacritics folded, "ł" as
    // "l", split at anything that is not a letter, mark, digit or apostrophe.
    static QStringList tokens(const QString &text);

    // Errors per reference word as a percentage with one decimal; above
    // 100 is possible.
    double percent() const;

    bool operator==(const WordErrorRate &) const = default;
};
