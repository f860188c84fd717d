#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Word-level errors of a hypothesis against a reference.
struct WordErrorRate
{
    int substitutions = 0;
    int deletions = 0;
    int insertions = 0;
    int words = 0;

    // The most word pairs compared for one rate (a few seconds' work): texts
    // that need more (long and far apart) get none.
    static constexpr qint64 maximumComparisons = qint64(1) << 30;

    // Time and memory grow with the words times the errors, not with the
    // square of the words; nothing when more than `comparisons` pairs of
    // words would have to be compared.
    static std::optional<WordErrorRate> compute(const QString &reference, const QString &hypothesis,
                                                qint64 comparisons = maximumComparisons);
    // The normalised words of a text: case and diacritics folded, "ł" as
    // "l", split at anything that is not a letter, mark, digit or apostrophe.
    static QStringList tokens(const QString &text);

    // Errors per reference word as a percentage with one decimal; above
    // 100 is possible.
    double percent() const;

    bool operator==(const WordErrorRate &) const = default;
};
