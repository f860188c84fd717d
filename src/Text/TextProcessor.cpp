/*
 * Cleans a transcript in fixed stages: bracketed parts, fillers, white space, optional paragraphs
 * and finally replacements. process runs the stages on the fields of a TextProcessor, which
 * compileFillers and compileReplacements prepare from the user's word lists. Each stage takes a
 * text and returns a new one, so the stages share no changing state, but their order matters
 * because later ones tidy the gaps that earlier ones leave.
 */
#include "Text/TextProcessor.h"

#include "Support/TextCharacters.h"

#include "Text/TextSegmentation.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A private-use character that holds the place of a removed filler until the letter after it has
// been capitalised.
constexpr char16_t marker = u'\uE000';

const QString &markerText()
{
    static const QString text(QChar{marker});
    return text;
}

// Removes a tag together with its content, across lines if need be. The back reference ties the
// closing tag to the opening name, and the lazy middle stops at the first such closing tag.
const ICUPattern &tagBlock()
{
    static const ICUPattern p =
        ICUPattern::constant(QStringLiteral(R"(<([A-Za-z][A-Za-z0-9:_-]*)[^>]*>[\s\S]*?</\1>)"));
    return p;
}

const ICUPattern &selfClosingTag()
{
    static const ICUPattern p =
        ICUPattern::constant(QStringLiteral(R"(<[A-Za-z][A-Za-z0-9:_-]*(?:\s[^<>]*)?/>)"));
    return p;
}

// Excluding line breaks keeps an unclosed bracket from swallowing the lines after it.
const ICUPattern &squareBrackets()
{
    static const ICUPattern p = ICUPattern::constant(QStringLiteral(R"(\[[^\[\]\n]*\])"));
    return p;
}

const ICUPattern &curlyBrackets()
{
    static const ICUPattern p = ICUPattern::constant(QStringLiteral(R"(\{[^{}\n]*\})"));
    return p;
}

// Group 1 is the inner text, by which stripTags decides whether the parenthesis stays.
const ICUPattern &parentheses()
{
    static const ICUPattern p = ICUPattern::constant(QStringLiteral(R"(\(([^()\n]*)\))"));
    return p;
}

const ICUPattern &spaceBeforePunctuation()
{
    static const ICUPattern p = ICUPattern::constant(QStringLiteral(R"([ \t]+(?=[,.?!;:]))"));
    return p;
}

const ICUPattern &strayMarkers()
{
    static const ICUPattern p = ICUPattern::constant(markerText());
    return p;
}

// At the start of the text, or after a sentence end or line break, matches a run of blanks and
// markers followed by a lower-case letter, captured as group 1. The run must hold at least one
// marker, so a sentence that began in lower case without a filler is left alone.
const ICUPattern &lowercaseAfterMarker()
{
    static const ICUPattern p = ICUPattern::constant(
        QStringLiteral(R"((?:^|(?<=[.?!\n]))[ \t)") + markerText() + QStringLiteral("]*") +
        markerText() + QStringLiteral(R"([ \t)") + markerText() + QStringLiteral(R"(]*(\p{Ll}))"));
    return p;
}

const ICUPattern &spaceRuns()
{
    static const ICUPattern p = ICUPattern::constant(QStringLiteral(R"([ \t]+)"));
    return p;
}

const ICUPattern &lineBreaks()
{
    static const ICUPattern p = ICUPattern::constant(QStringLiteral(R"(\r\n|\r)"));
    return p;
}

// These two frame a filler that is a whole sentence, whose end punctuation goes with it: without
// "yyy", "Dobrze. yyy. Idziemy" ends up as "Dobrze. Idziemy".
const QString fillerSentencePrefix = QStringLiteral(R"((?:^|(?<=[.?!\n]))[ \t]*)");
const QString fillerSentenceSuffix = QStringLiteral(R"([ \t]*[.?!]+)");
// These two frame a filler inside a sentence. The lookarounds keep "um" from matching in "album",
// and a comma after the filler is removed too.
const QString fillerInlinePrefix = QStringLiteral(R"((?<![\p{L}\p{N}]))");
const QString fillerInlineSuffix = QStringLiteral(R"((?![\p{L}\p{N}])(?:[ \t]*,)?)");

// Wider than the spaceRuns pattern: the category also takes in no-break and other Unicode spaces.
bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(const QString &line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isHorizontalSpace(line.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(line.at(end - 1)))
        --end;
    return line.mid(start, end - start);
}

bool isSentenceLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0B) ||
           c == QChar(0x0C) || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

// A sentence on one line: its line pieces trimmed and joined with spaces.
QString joinedLines(const QString &sentence)
{
    QStringList pieces;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= sentence.size(); ++i) {
        // The loop runs one step past the end so that the last piece is flushed as well. Empty
        // pieces, as between the two characters of "\r\n", are dropped and leave no double space.
        if (i == sentence.size() || isSentenceLineBreak(sentence.at(i))) {
            const QString piece = trimmedHorizontally(sentence.mid(from, i - from));
            if (!piece.isEmpty())
                pieces.append(piece);
            from = i + 1;
        }
    }
    return pieces.join(QLatin1Char(' '));
}

QString withoutBrackets(const QString &text)
{
    // Blocks go first, while their tags are still paired; the other patterns then work on what is
    // left.
    QString result = tagBlock().removeAll(text);
    for (const ICUPattern *pattern : {&selfClosingTag(), &squareBrackets(), &curlyBrackets()})
        result = pattern->removeAll(result);
    return result;
}

bool containsNumber(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.begin(), codePoints.end(),
                       [](uint c) { return QChar::isNumber(char32_t(c)); });
}

} // namespace

QString TextProcessor::process(const QString &text, const std::optional<QString> &language) const
{
    // Collapsing comes after the removals because both leave stray blanks behind.
    QString result = collapseWhitespace(removeFillers(stripTags(text), fillerPatterns));
    if (paragraphs)
        result = formatParagraphs(result, language);
    // Replacements come last, so brackets or line breaks in a replacement text reach the result
    // untouched.
    return replace(result);
}

// A rule whose first word the text lacks is passed over without a look at
// the text; the words are counted again only after a rule changed it.
QString TextProcessor::replace(const QString &text) const
{
    QString result = text;
    QSet<QString> words = WordTrigger::wordsOf(result);
    for (const Replacement &entry : replacements) {
        // An entry without a WordTrigger, or with an empty key because its trigger has no word
        // characters, cannot be ruled out by the word set and is always tried.
        if (entry.words && !entry.words->key().isEmpty() && !words.contains(entry.words->key()))
            continue;
        QString changed = replaced(result, entry);
        if (changed != result) {
            result = std::move(changed);
            // The inserted text may contain the first word of a later rule's trigger, which a
            // stale set would wrongly skip.
            words = WordTrigger::wordsOf(result);
        }
    }
    return result;
}

QString TextProcessor::replaced(const QString &text, const Replacement &entry)
{
    if (entry.words)
        return entry.words->replaceAll(text, entry.replacement);
    return QString(text).replace(entry.trigger, entry.replacement, Qt::CaseInsensitive);
}

// Allows any run of white space where the trigger has some, so a two-word filler is also found
// across a line break.
QString TextProcessor::escapedTrigger(const QString &text)
{
    QStringList pieces = TextCharacters::splitAtWhitespace(text);
    for (QString &piece : pieces)
        piece = ICUPattern::escaped(piece);
    return pieces.join(QStringLiteral(R"(\s+)"));
}

QList<ICUPattern> TextProcessor::compileFillers(const QStringList &words)
{
    QList<ICUPattern> patterns;
    for (const QString &word : words) {
        // A blank word must be skipped: its pattern would consist of the surrounding parts alone
        // and would remove bare punctuation.
        const QString trimmed = word.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString escaped = escapedTrigger(trimmed);
        // The whole-sentence form stands first so that it is preferred where both could match, as
        // at the start of the text; otherwise the end punctuation would stay behind.
        const QString pattern = QStringLiteral("(?:") + fillerSentencePrefix + escaped +
                                fillerSentenceSuffix + QLatin1Char('|') + fillerInlinePrefix +
                                escaped + fillerInlineSuffix + QLatin1Char(')');
        // A word whose pattern does not compile is left out and the others still work.
        if (std::optional<ICUPattern> compiled = ICUPattern::compile(pattern, true))
            patterns.append(std::move(*compiled));
    }
    return patterns;
}

// One character from these ranges is enough for false, even in a mixed trigger; an empty text
// gives true.
bool TextProcessor::usesWordBoundaries(const QString &text)
{
    for (const uint c : text.toUcs4()) {
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
            (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x0E00 && c <= 0x0E7F))
            return false;
    }
    return true;
}

// Makes one entry for each non-blank trigger. The sort is stable, so triggers of equal length keep
// the order of the rules, and of two identical triggers the earlier rule acts first.
QList<TextProcessor::Replacement>
TextProcessor::compileReplacements(const QList<ReplacementRule> &rules)
{
    struct Pair
    {
        QString trigger;
        QString replacement;
        qsizetype length;
    };
    QList<Pair> pairs;
    for (const ReplacementRule &rule : rules) {
        for (const QString &trigger : rule.triggers) {
            const QString trimmed = trigger.trimmed();
            if (!trimmed.isEmpty())
                pairs.append(
                    {trimmed, rule.replacement, TextSegmentation::characterCount(trimmed)});
        }
    }
    // Longest first, so that "new york" wins over "york"; each length
    // counted once, not at every comparison.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair &a, const Pair &b) { return a.length > b.length; });

    QList<Replacement> compiled;
    compiled.reserve(pairs.size());
    for (const auto &[trigger, replacement, length] : pairs) {
        if (!usesWordBoundaries(trigger)) {
            // Without a WordTrigger, replaced falls back to a plain search that ignores case.
            compiled.append({trigger, replacement, std::nullopt});
        } else if (std::optional<WordTrigger> words = WordTrigger::fromText(trigger)) {
            compiled.append({trigger, replacement, std::move(words)});
        }
    }
    return compiled;
}

QString TextProcessor::stripTags(const QString &text)
{
    const QString cleaned = withoutBrackets(text);
    QString result;
    qsizetype cursor = 0;
    for (const ICUPattern::Match &match : parentheses().matches(cleaned)) {
        result.append(cleaned.mid(cursor, match.start() - cursor));
        const QString inside = match.captured(cleaned, 1);
        // Short asides go, content stays: "(laughs)" is one word without a number and is dropped,
        // while "(about 20 people)" is kept for its number and any parenthesis of four or more
        // words for its length.
        const bool keep =
            TextCharacters::splitAtWhitespace(inside).size() >= 4 || containsNumber(inside);
        if (keep)
            result.append(match.captured(cleaned));
        cursor = match.end();
    }
    result.append(cleaned.mid(cursor));
    return result;
}

QString TextProcessor::removeFillers(const QString &text, const QList<ICUPattern> &patterns)
{
    // Markers already in the input are cleared first, so that those found later stand for removed
    // fillers only.
    QString result = strayMarkers().removeAll(text);
    if (!patterns.isEmpty()) {
        for (const ICUPattern &pattern : patterns)
            result = pattern.replaceAll(result, markerText());

        // Capitalises the letter that now opens a sentence: "yyy, no tak" turns into a marker and
        // " no tak", then " No tak". The markers can go only after this step, since they show
        // where a filler stood.
        QString capitalised;
        qsizetype cursor = 0;
        for (const ICUPattern::Match &match : lowercaseAfterMarker().matches(result)) {
            capitalised.append(result.mid(cursor, match.start(1) - cursor));
            capitalised.append(match.captured(result, 1).toUpper());
            cursor = match.end();
        }
        capitalised.append(result.mid(cursor));
        result = strayMarkers().removeAll(capitalised);
    }
    // Closes the gap before punctuation: "tak yyy." has become "tak ." and ends as "tak.".
    return spaceBeforePunctuation().removeAll(result);
}

QString TextProcessor::collapseWhitespace(const QString &text)
{
    // The pattern tries "\r\n" before a lone "\r", so a Windows line end becomes one line break
    // and not two.
    const QString singleSpaced = spaceRuns().replaceAll(
        lineBreaks().replaceAll(text, QStringLiteral("\n")), QStringLiteral(" "));
    QStringList lines = singleSpaced.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = trimmedHorizontally(line);
    return lines.join(QLatin1Char('\n')).trimmed();
}

// Confident recognition from the text outranks the setting; the setting outranks the final
// default, Polish.
QString TextProcessor::detectLanguage(const QString &text, const std::optional<QString> &hint)
{
    if (std::optional<QString> dominant = TextSegmentation::dominantLanguage(text))
        return *dominant;
    if (hint && !hint->isEmpty() && *hint != QLatin1String("auto"))
        return *hint;
    return QStringLiteral("pl");
}

QString TextProcessor::formatParagraphs(const QString &text, const std::optional<QString> &language)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QString detected = detectLanguage(trimmed, language);

    QStringList paragraphs;
    QStringList open;
    int wordTotal = 0;
    int longSentences = 0;
    for (const QString &sentence : TextSegmentation::sentences(trimmed, detected)) {
        // Line breaks of the input are lost here; the paragraphs are built from sentences alone.
        const QString line = joinedLines(sentence);
        if (line.isEmpty())
            continue;
        const int words = TextSegmentation::wordCount(line, detected);
        open.append(line);
        wordTotal += words;
        // Sentences of up to three words add to the word total but do not count towards the
        // sentence limit.
        if (words > 3)
            ++longSentences;
        // A paragraph closes at 50 words or at its fourth longer sentence. Sentences of 20, 20 and
        // 15 words close it at 55 words; four of 5 words close it at only 20. Sentences are not
        // split, so a paragraph may exceed 50 words.
        if (wordTotal > 49 || longSentences > 3) {
            paragraphs.append(open.join(QLatin1Char(' ')));
            open.clear();
            wordTotal = 0;
            longSentences = 0;
        }
    }
    // What remains forms a last paragraph, however short.
    if (!open.isEmpty())
        paragraphs.append(open.join(QLatin1Char(' ')));
    return paragraphs.join(QStringLiteral("\n\n"));
}

namespace WordCounter {

// Needs no language: "well-known" is one word and a dash standing alone is none.
int count(const QString &text)
{
    int words = 0;
    for (const QString &piece : TextCharacters::splitAtWhitespace(text)) {
        const QList<uint> codePoints = piece.toUcs4();
        if (std::any_of(codePoints.begin(), codePoints.end(),
                        [](uint c) { return QChar::isLetterOrNumber(char32_t(c)); }))
            ++words;
    }
    return words;
}

} // namespace WordCounter
