#pragma once

#include "Learning/LearningData.h"
#include "Learning/TokenDiff.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <variant>

// One changed place of an edit that teaches nothing, and why.
struct SkippedChange
{
    QString oldText;
    QString newText;
    LearningSkipReason reason = LearningSkipReason::punctuation;
    bool operator==(const SkippedChange &) const = default;
};

// The judgement of one changed place: a pair to learn, or a reason not to.
using TermVerdict = std::variant<TermCorrection, LearningSkipReason>;

// The judgement of a whole edit.
struct CorrectionAnalysis
{
    QList<TermCorrection> terms;
    QList<SkippedChange> skipped;
    // A place of a correction was skipped: the edit also changed wording.
    bool hasStyleChange = false;
    bool isRewrite = false;
    qint64 words = 0;
    qint64 changed = 0;
    bool operator==(const CorrectionAnalysis &) const = default;
};

// The judgement of a manual correction: pairs, nothing changed, or a rewrite.
struct ManualVerdict
{
    enum class Kind { terms, unchanged, rewrite };
    Kind kind = Kind::unchanged;
    QList<TermCorrection> terms;
    bool operator==(const ManualVerdict &) const = default;
};

// What an edit teaches: misheard terms versus ordinary edits, and the word
// comparisons behind it. Folded forms ignore case and diacritics, read "ł"
// as "l" and drop spaces. Stateless; the word test is the caller's and is
// called on the caller's thread.
class CorrectionLearner
{
public:
    using IsRealWord = std::function<bool(const QString &)>;

    static CorrectionAnalysis analyze(const QString &delivered, const QString &corrected,
                                      const IsRealWord &isRealWord);
    static TermVerdict termVerdict(const QStringList &oldWords, const QStringList &newWords,
                                   bool atSentenceStart, const IsRealWord &isRealWord);
    static ManualVerdict manual(const QString &original, const QString &corrected,
                                const IsRealWord &isRealWord);
    static TermVerdict manualTerm(const QStringList &oldWords, const QStringList &newWords,
                                  const IsRealWord &isRealWord);

    // Equal folded forms, or the same word with another ending: both longer
    // than 3 characters, lengths within 2, and a common beginning at least
    // as long as the shorter word less one character.
    static bool isSameWord(const QString &a, const QString &b);
    // Edit distance of the folded forms over the longer folded length, from
    // 0 to 1; 0 when both are empty.
    static double normalizedDistance(const QString &a, const QString &b);
    // Both at least 5 characters and a common beginning of the shorter less two.
    static bool isInflection(const QString &a, const QString &b);
    // The heard form wins when the spelling only dropped letters of it.
    static QString preferredForm(const QString &heard, const QString &spelled);

    // Punctuation, symbols, spaces and tabs off both ends; line breaks stay.
    static QString stripped(const QString &text);
    static QString folded(const QString &word);

    // A trailing insertion is the user typing on after the paste.
    static QList<TokenDiff::Hunk> dropTrailingInsert(const QList<TokenDiff::Hunk> &hunks);
    static qsizetype trailingInsertCount(const QList<TokenDiff::Hunk> &hunks);
    static CorrectionAnalysis shortPaste(const QStringList &oldWords, const QStringList &newWords,
                                         const IsRealWord &isRealWord);
};
