/*
 * Finds words that were spelled letter by letter and uses the letters to correct a misheard word.
 * For spellings inside a text, apply joins the letters, gives them the heard word's case and
 * accepts them only when the two are close enough. standaloneSpelling extracts the letters from a
 * text that is nothing but a spelling, and closestWord picks the word of a text that given letters
 * fit best. apply and closestWord measure closeness with the same CorrectionLearner functions and
 * the same limit.
 */
#include "Text/SpellingDetector.h"

#include "Learning/CorrectionLearner.h"
#include "Support/TextCharacters.h"
#include "Text/ICUPattern.h"

#include <QRegularExpression>
#include <QStringList>

namespace SpellingDetector {

namespace {

// The limit is inclusive: a distance of exactly 0.5 still passes, only a greater one is rejected.
constexpr double acceptedDistance = 0.5;

// Joins the lead-in words into alternatives for a regular expression, each escaped so that it
// matches literally.
QString leaders(bool withPrzez)
{
    QStringList words{"pisane",   "pisany",    "pisana",  "pisze się", "piszę",   "literuję",
                      "literuje", "literując", "spelled", "spelt",     "spelling"};
    if (withPrzez)
        words.append(QStringLiteral("przez"));
    for (QString &word : words)
        word = ICUPattern::escaped(word);
    return words.join(QLatin1Char('|'));
}

// The compiled pattern with its group numbers, looked up by name once so that matching needs no
// name lookups.
struct InlinePattern
{
    ICUPattern pattern;
    int word;
    int c1;
    int sp;
    int sp2;
    int c2;
};

const InlinePattern &inlinePattern()
{
    static const InlinePattern compiled = [] {
        // A word and an optional comma are followed by one of two forms. Group sp is an unbroken
        // run of at least three capitals and needs a lead-in; "przez" does not count there, so
        // "word przez ABC" stays as it is. Group sp2 is at least three hyphenated letters, where
        // the lead-in is optional. The lookarounds keep a spelling from starting or ending inside
        // a longer word or hyphen chain.
        const QString text =
            QStringLiteral(R"((?<word>[\p{L}\p{N}][\p{L}\p{N}'’]*)(?<c1>\s*,)?\s+(?:(?i:)") +
            leaders(false) + QStringLiteral(R"()\s*:?\s+(?<sp>)") +
            QStringLiteral(R"((?<![\p{L}-])\p{Lu}{3,}(?![\p{L}-]))") + QStringLiteral(")") +
            QStringLiteral("|(?:(?i:") + leaders(true) + QStringLiteral(R"()\s*:?\s+)?(?<sp2>)") +
            QStringLiteral(R"((?<![\p{L}-])\p{L}(?:-\p{L}){2,}(?![\p{L}-]))") +
            QStringLiteral("))") + QStringLiteral(R"((?<c2>\s*,)?)");
        const ICUPattern pattern = ICUPattern::constant(text);
        return InlinePattern{pattern,
                             pattern.groupNumber(QStringLiteral("word")),
                             pattern.groupNumber(QStringLiteral("c1")),
                             pattern.groupNumber(QStringLiteral("sp")),
                             pattern.groupNumber(QStringLiteral("sp2")),
                             pattern.groupNumber(QStringLiteral("c2"))};
    }();
    return compiled;
}

QString withoutHyphens(QString letters)
{
    return letters.remove(QLatin1Char('-'));
}

bool startsUpperCase(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return !codePoints.isEmpty() && QChar::isUpper(char32_t(codePoints.first()));
}

bool isEdgeCharacter(char32_t c)
{
    return TextCharacters::isPunctuationSymbolOrSpace(c) || QChar::isSpace(c) ||
           QChar::category(c) == QChar::Separator_Line ||
           QChar::category(c) == QChar::Separator_Paragraph;
}

// A piece without punctuation, symbols and spaces at either end.
QString candidateWord(const QString &piece)
{
    const QList<uint> codePoints = piece.toUcs4();
    qsizetype start = 0;
    qsizetype end = codePoints.size();
    while (start < end && isEdgeCharacter(char32_t(codePoints.at(start))))
        ++start;
    while (end > start && isEdgeCharacter(char32_t(codePoints.at(end - 1))))
        --end;
    const QList<uint> kept = codePoints.mid(start, end - start);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
}

struct Candidate
{
    QString word;
    double distance;
    bool realWord;
    bool capitalisedMidSentence;

    // Smaller distance wins; on a tie a word that is not real beats a real one, then a capitalised
    // word inside a sentence beats others. A full tie gives false, so the earlier candidate stays.
    bool isBetterThan(const Candidate &other) const
    {
        if (distance != other.distance)
            return distance < other.distance;
        if (realWord != other.realWord)
            return !realWord;
        return capitalisedMidSentence && !other.capitalisedMidSentence;
    }
};

} // namespace

// Letters in mixed case are kept as given. Otherwise they follow the heard word: "KWADRAT" becomes
// "Kwadrat" for "Kwodrat" and "kwadrat" for "kwodrat".
QString cased(const QString &letters, const QString &heard)
{
    const QString upper = letters.toUpper();
    const QString lower = letters.toLower();
    if (letters != upper && letters != lower)
        return letters;
    // A single capital such as "W" does not count as all capitals, and the last test rules out
    // text without case, such as "123", which equals both its forms.
    if (heard.toUcs4().size() > 1 && heard == heard.toUpper() && heard != heard.toLower())
        return upper;
    if (startsUpperCase(heard)) {
        const QList<uint> codePoints = lower.toUcs4();
        if (codePoints.isEmpty())
            return lower;
        const char32_t first = char32_t(codePoints.first());
        return QString::fromUcs4(&first, 1).toUpper() +
               QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()) + 1,
                                 codePoints.size() - 1);
    }
    return lower;
}

Result apply(const QString &text)
{
    const InlinePattern &inlineSpelling = inlinePattern();
    Result result;
    qsizetype cursor = 0;
    for (const ICUPattern::Match &match : inlineSpelling.pattern.matches(text)) {
        // A match fills exactly one of the two groups.
        const int lettersGroup =
            match.matched(inlineSpelling.sp) ? inlineSpelling.sp : inlineSpelling.sp2;
        const QString letters = withoutHyphens(match.captured(text, lettersGroup));
        const QString heard = match.captured(text, inlineSpelling.word);
        const QString spelled = cased(letters, heard);
        const bool sameWord = CorrectionLearner::isSameWord(heard, spelled);
        // A rejected match leaves the cursor where it is, so the word and its spelling are copied
        // unchanged with the next stretch of text.
        if (!sameWord && CorrectionLearner::normalizedDistance(heard, spelled) > acceptedDistance)
            continue;
        result.text.append(text.mid(cursor, match.start() - cursor));
        // When both count as the same word, the heard text stays and only the spelling goes; the
        // pair is recorded all the same.
        result.text.append(sameWord ? heard : spelled);
        // The match swallowed the commas on both sides of the spelling. The closing one is put
        // back only if none stood before it: "kwodrat K-W-A-D-R-A-T, jest" gives "kwadrat, jest",
        // but "kwodrat, K-W-A-D-R-A-T, jest" gives "kwadrat jest".
        if (match.matched(inlineSpelling.c2) && !match.matched(inlineSpelling.c1))
            result.text.append(QLatin1Char(','));
        cursor = match.end();
        result.spelled.append({heard, spelled});
    }
    result.text.append(text.mid(cursor));
    return result;
}

std::optional<QString> standaloneSpelling(const QString &text)
{
    const std::optional<ICUPattern> pattern = ICUPattern::compile(
        QStringLiteral(R"(^\s*(?:(?i:)") + leaders(true) +
            QStringLiteral(R"()\s*:?\s+)?(\p{L}(?:-\p{L}){2,}|\p{Lu}{3,})\s*[.!?]?\s*$)"),
        false);
    if (!pattern)
        return std::nullopt;
    const std::optional<ICUPattern::Match> match = pattern->firstMatch(text);
    if (!match)
        return std::nullopt;
    const QString letters = match->captured(text, 1);
    static const QRegularExpression outerSpaces(QStringLiteral("^[ \\t]+|[ \\t]+$"));
    const QString trimmed = QString(text).remove(outerSpaces);
    // Hyphenated letters are proof enough. A plain run of capitals needs a lead-in before it:
    // "spelled NATO" gives "NATO", while "NATO." begins with the letters themselves and gives
    // nothing.
    if (letters.contains(QLatin1Char('-')) || !trimmed.startsWith(letters))
        return withoutHyphens(letters);
    return std::nullopt;
}

std::optional<QString> closestWord(const QString &text, const QString &letters,
                                   const std::function<bool(const QString &)> &isRealWord)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const QStringList pieces = text.split(whitespace, Qt::SkipEmptyParts);
    std::optional<Candidate> best;
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const QString word = candidateWord(pieces.at(k));
        if (word.toUcs4().size() < 2)
            continue;
        // The raw piece is needed here, because candidateWord would have removed the punctuation
        // that ends a sentence.
        const QString &previous = k > 0 ? pieces.at(k - 1) : QString();
        const bool afterSentenceEnd = previous.endsWith(QLatin1Char('.')) ||
                                      previous.endsWith(QLatin1Char('!')) ||
                                      previous.endsWith(QLatin1Char('?'));
        const Candidate candidate{
            word,
            CorrectionLearner::isSameWord(word, letters)
                ? 0.0
                : CorrectionLearner::normalizedDistance(word, letters),
            isRealWord(word),
            k > 0 && !afterSentenceEnd && startsUpperCase(word),
        };
        if (!best || candidate.isBetterThan(*best))
            best = candidate;
    }
    if (!best || best->distance > acceptedDistance)
        return std::nullopt;
    return best->word;
}

} // namespace SpellingDetector
