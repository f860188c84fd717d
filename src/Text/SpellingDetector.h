#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Words spelled out letter by letter: inside a take right after the misheard
// word ("kwodrat pisane K-W-A-D-R-A-T"), or as a take of their own.
namespace SpellingDetector {

struct Spelled
{
    // The word as it stood in the text.
    QString heard;
    // The spelled letters joined, in the heard word's case.
    QString spelled;
    bool operator==(const Spelled &) const = default;
};

struct Result
{
    QString text;
    QList<Spelled> spelled;
    bool operator==(const Result &) const = default;
};

// Puts each accepted spelling in its word's place and removes the spelling.
Result apply(const QString &text);
// The letters when the whole take is only a spelling.
std::optional<QString> standaloneSpelling(const QString &text);
// The word of `text` that `letters` most likely correct.
std::optional<QString> closestWord(const QString &text, const QString &letters,
                                   const std::function<bool(const QString &)> &isRealWord);
// `letters` in the letter case of `heard`.
QString cased(const QString &letters, const QString &heard);

} // namespace SpellingDetector
