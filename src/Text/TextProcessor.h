#pragma once

#include "Text/ICUPattern.h"
#include "Text/ReplacementRule.h"
#include "Text/WordTrigger.h"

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
        // Whole words, ignoring case; absent for triggers in scripts without
        // word boundaries, replaced wherever they occur.
        std::optional<WordTrigger> words;
    };

    bool paragraphs = false;
    QList<ICUPattern> fillerPatterns;
    QList<Replacement> replacements;

    // The whole clean-up; `language` is the transcription language setting
    // (empty or "auto" for none).
    QString process(const QString &text, const std::optional<QString> &language) const;
    // The replacement rules alone, in their order, each seeing the text as
    // the earlier ones left it.
    QString replace(const QString &text) const;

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
    static QString replaced(const QString &text, const Replacement &entry);
    static QString detectLanguage(const QString &text, const std::optional<QString> &hint);
};

namespace WordCounter {
// Pieces between white space that hold at least one letter or digit.
int count(const QString &text);
} // namespace WordCounter
