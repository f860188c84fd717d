#pragma once

#include "Text/ICUPattern.h"
#include "Text/ReplacementRule.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The deterministic clean-up of every raw transcript: tags and bracketed
// noise, filler words, spacing, optional paragraphs, replacement rules. A
// value compiled once per dictionary change; immutable and cheap to copy.
struct TextProcessor
{
    struct Replacement
    {
        QString trigger;
        QString replacement;
        // Whole-word, case-insensitive; absent for triggers in scripts
        // without word boundaries or whose pattern did not compile.
        std::optional<ICUPattern> pattern;
        // `replacement` escaped so that "$" and "\" are inserted literally.
        QString replacementTemplate;
    };

    bool paragraphs = false;
    QList<ICUPattern> fillerPatterns;
    QList<Replacement> replacements;

    // The whole clean-up; `language` is the transcription language setting
    // (empty or "auto" for none).
    QString process(const QString &text, const std::optional<QString> &language) const;

    static QList<ICUPattern> compileFillers(const QStringList &words);
    static QList<Replacement> compileReplacements(const QList<ReplacementRule> &rules);
    // False for text holding Hiragana, Katakana, CJK ideographs, Hangul
    // syllables or Thai.
    static bool usesWordBoundaries(const QString &text);

    static QString stripTags(const QString &text);
    static QString removeFillers(const QString &text, const QList<ICUPattern> &patterns);
    static QString collapseWhitespace(const QString &text);
    static QString formatParagraphs(const QString &text, const std::optional<QString> &language);

private:
    static QString escapedTrigger(const QString &text);
    static QString detectLanguage(const QString &text, const std::optional<QString> &hint);
};

namespace WordCounter {
// Pieces between white space that hold at least one letter or digit.
int count(const QString &text);
} // namespace WordCounter
