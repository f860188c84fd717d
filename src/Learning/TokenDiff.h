#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// A word-level diff of two short texts: the delivered text and the same
// text after the user corrected it. Words are whitespace-separated runs
// with their punctuation; they match by key (outer punctuation and symbols
// off, lower-cased) and are equal only as written. Pure, any thread.
class TokenDiff
{
public:
    static constexpr qsizetype maximumWords = 600;

    struct Equal
    {
        QStringList words;
        bool operator==(const Equal &) const = default;
    };
    struct Change
    {
        QStringList oldWords;
        QStringList newWords;
        bool operator==(const Change &) const = default;
    };
    using Hunk = std::variant<Equal, Change>;

    static QStringList words(const QString &text);
    // None when either side has more than 600 words.
    static std::optional<QList<Hunk>> hunks(const QString &from, const QString &to);
    // Share of words kept, measured against the larger count.
    static double similarity(const QList<Hunk> &hunks, qsizetype oldCount, qsizetype newCount);

    static QString key(const QString &word);
};
