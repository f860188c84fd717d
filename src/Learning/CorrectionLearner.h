#pragma once

#include <QString>

// Word comparisons of correction learning. Both compare folded forms: case
// and diacritics ignored, "ł" read as "l", spaces removed.
class CorrectionLearner
{
public:
    // Equal folded forms, or the same word with another ending: both longer
    // than 3 characters, lengths within 2, and a common beginning at least
    // as long as the shorter word less one character.
    static bool isSameWord(const QString &a, const QString &b);
    // Edit distance of the folded forms over the longer folded length, from
    // 0 to 1; 0 when both are empty.
    static double normalizedDistance(const QString &a, const QString &b);

    static QString folded(const QString &word);
};
