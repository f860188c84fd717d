/*
 * Decides whether an edited text corrects misheard terms or merely changes wording. An edit is
 * trimmed, split into words and diffed; each changed place goes through shared size and
 * punctuation rules and then a verdict on letter case, digits, real words and edit distance.
 * Automatic edits and manual corrections have separate verdicts, because only the former know
 * whether a place starts a sentence. Too little similarity makes a rewrite, except that very short
 * texts are judged as one place. Words are compared in folded form, by code point, while case is
 * read from the unfolded text.
 */
#include "Learning/CorrectionLearner.h"

#include "Support/TextCharacters.h"

#include <QList>

#include <unicode/uchar.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Code points rather than UTF-16 units, so lengths, prefixes and distances count a surrogate pair
// as one.
QList<uint> foldedCodePoints(const QString &word)
{
    return CorrectionLearner::folded(word).toUcs4();
}

// Levenshtein distance with two rows instead of a full table: previous holds the costs for the
// first i - 1 points of a, current those for the first i.
qsizetype editDistance(const QList<uint> &a, const QList<uint> &b)
{
    std::vector<qsizetype> previous(b.size() + 1);
    // Turning an empty a into the first j points of b takes j insertions; with a empty this row is
    // already the answer.
    std::iota(previous.begin(), previous.end(), 0);
    std::vector<qsizetype> current(b.size() + 1);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        // The finished row becomes previous, which is why the result is read from there after the
        // loop.
        std::swap(previous, current);
    }
    return previous[b.size()];
}

qsizetype commonPrefix(const QList<uint> &a, const QList<uint> &b)
{
    // std::mismatch reads b as far as the range of a goes, so that range must not be longer than
    // b.
    const qsizetype shorter = std::min(a.size(), b.size());
    return std::mismatch(a.begin(), a.begin() + shorter, b.begin()).first - a.begin();
}

// Gives 0 for an empty character, so the property tests below have a value to look up.
char32_t firstScalar(QStringView character)
{
    return character.isEmpty() ? 0 : character.toUcs4().value(0);
}

// The Uppercase property; a character of several scalars is upper case
// when upper-casing keeps it and lower-casing changes it.
bool isUpperCase(QStringView character)
{
    if (character.isEmpty())
        return false;
    const QList<uint> scalars = character.toUcs4();
    if (scalars.size() == 1)
        return u_hasBinaryProperty(UChar32(scalars[0]), UCHAR_UPPERCASE);
    const QString text = character.toString();
    return text.toUpper() == text && text.toLower() != text;
}

bool isLetter(QStringView character)
{
    return u_hasBinaryProperty(UChar32(firstScalar(character)), UCHAR_ALPHABETIC);
}

// Any Unicode numeric type counts, so "½" and "²" pass as well as plain digits.
bool isNumber(QStringView character)
{
    return u_getIntPropertyValue(UChar32(firstScalar(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool any(const QString &text, bool (*test)(QStringView))
{
    bool found = false;
    // The walk has no early end; once found is set, the remaining characters are visited but no
    // longer tested.
    TextCharacters::forEach(text, [&](QStringView character) { found = found || test(character); });
    return found;
}

// Judged by place: true for "iPhone" and "AA", false for "Anna".
bool hasUpperAfterFirst(const QString &text)
{
    const QStringList characters = TextCharacters::split(text);
    // The minimum keeps the start within the list when the text is empty.
    return std::any_of(characters.begin() + std::min<qsizetype>(1, characters.size()),
                       characters.end(), [](const QString &c) { return isUpperCase(c); });
}

// An upper-case character other than the first one (by character, not place).
bool hasOtherUpper(const QString &text)
{
    const QStringList characters = TextCharacters::split(text);
    const QString first = characters.value(0);
    // Capitals equal to the first character do not count: "Anna Adams" gives false, "Anna
    // Kowalska" true.
    return std::any_of(characters.begin(), characters.end(),
                       [&](const QString &c) { return isUpperCase(c) && c != first; });
}

bool startsUpper(const QString &text)
{
    return isUpperCase(TextCharacters::split(text).value(0));
}

QStringList spaceWords(const QString &stripped)
{
    return stripped.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// One unknown word is enough for false, so a term of several words counts as unknown as a whole.
bool allReal(const QString &text, const CorrectionLearner::IsRealWord &isRealWord)
{
    const QStringList words = spaceWords(text);
    return std::all_of(words.begin(), words.end(), isRealWord);
}

bool isSentenceEnd(const QString &word)
{
    if (word.isEmpty())
        return false;
    const QChar last = word.back();
    return last == QLatin1Char('.') || last == QLatin1Char('!') || last == QLatin1Char('?') ||
           last == QLatin1Char('\n');
}

// Both sides of one changed place, with the words joined by single spaces and the ends stripped.
struct Place
{
    QString oldText;
    QString newText;
};

// Rules shared by edits and manual corrections: sizes and punctuation.
std::variant<Place, LearningSkipReason> placeTexts(const QStringList &oldWords,
                                                   const QStringList &newWords)
{
    // A pure insertion or deletion has one empty side and ends here too, so the verdicts see
    // between 1 and 3 words on each side.
    if (oldWords.isEmpty() || newWords.isEmpty() || oldWords.size() > 3 || newWords.size() > 3)
        return LearningSkipReason::longChange;
    Place place{CorrectionLearner::stripped(oldWords.join(QLatin1Char(' '))),
                CorrectionLearner::stripped(newWords.join(QLatin1Char(' ')))};
    // The new text needs a letter: a correction to "2024" alone is refused here, before any digit
    // test.
    if (place.oldText.isEmpty() || place.newText.isEmpty() || !any(place.newText, isLetter))
        return LearningSkipReason::punctuation;
    if (TextCharacters::count(place.newText) > 60)
        return LearningSkipReason::longChange;
    return place;
}

TermCorrection pairOf(const Place &place)
{
    return {place.oldText, place.newText};
}

void appendOnce(QList<TermCorrection> &terms, const TermCorrection &pair)
{
    if (!terms.contains(pair))
        terms.append(pair);
}

// The word counts stay 0, so a rewrite adds nothing to totals built from them.
CorrectionAnalysis rewrite()
{
    CorrectionAnalysis analysis;
    analysis.isRewrite = true;
    return analysis;
}

} // namespace

// Trims whole code points from both ends and leaves the inside alone: "(Anna)," becomes "Anna".
// Text made up of strippable characters alone becomes empty.
QString CorrectionLearner::stripped(const QString &text)
{
    const auto strippable = [](uint c) {
        return c == '\t' || TextCharacters::isPunctuationSymbolOrSpace(char32_t(c));
    };
    const QList<uint> scalars = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = scalars.size();
    while (begin < end && strippable(scalars[begin]))
        ++begin;
    while (end > begin && strippable(scalars[end - 1]))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(scalars.constData()) + begin,
                             end - begin);
}

QString CorrectionLearner::folded(const QString &word)
{
    // The order matters: lower-casing first turns "Ł" into "ł", which has no canonical
    // decomposition and so needs its own replacement. The other diacritics split off as marks and
    // are dropped below: "Łódź" becomes "lodz".
    const QString decomposed = word.toLower()
                                   .replace(QChar(0x0142), QLatin1Char('l'))
                                   .normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const uint codePoint : decomposed.toUcs4()) {
        const char32_t c = char32_t(codePoint);
        const QChar::Category category = QChar::category(c);
        const bool mark = category == QChar::Mark_NonSpacing ||
                          category == QChar::Mark_SpacingCombining ||
                          category == QChar::Mark_Enclosing;
        // Dropping spaces makes "git hub" and "GitHub" fold to the same form.
        if (!mark && c != U' ')
            result.append(QString::fromUcs4(&c, 1));
    }
    return result;
}

bool CorrectionLearner::isSameWord(const QString &a, const QString &b)
{
    const QList<uint> left = foldedCodePoints(a);
    const QList<uint> right = foldedCodePoints(b);
    if (left == right)
        return true;
    const qsizetype shorter = std::min(left.size(), right.size());
    if (shorter < 4 || std::abs(left.size() - right.size()) > 2)
        return false;
    // "Anna" and "Annie" share 3 code points, and the shorter has 4, so 3 >= 3 holds; "kot" and
    // "kota" already failed the length test.
    return commonPrefix(left, right) >= shorter - 1;
}

double CorrectionLearner::normalizedDistance(const QString &a, const QString &b)
{
    const QList<uint> left = foldedCodePoints(a);
    const QList<uint> right = foldedCodePoints(b);
    const qsizetype longer = std::max(left.size(), right.size());
    // Avoids dividing by zero when both forms fold to nothing.
    if (longer == 0)
        return 0;
    // "kubernets" against "kubernetes" is one insertion over 10, so 0.1.
    return double(editDistance(left, right)) / double(longer);
}

bool CorrectionLearner::isInflection(const QString &a, const QString &b)
{
    const QList<uint> left = foldedCodePoints(a);
    const QList<uint> right = foldedCodePoints(b);
    const qsizetype shorter = std::min(left.size(), right.size());
    // Unlike the same-word test, this sets no limit on the difference in length: "drogi" and
    // "droga" pass with 4 >= 3, and so does a much longer word with the same beginning.
    return shorter >= 5 && commonPrefix(left, right) >= shorter - 2;
}

QString CorrectionLearner::preferredForm(const QString &heard, const QString &spelled)
{
    const QList<uint> heardForm = foldedCodePoints(heard);
    const QList<uint> spelledForm = foldedCodePoints(spelled);
    if (spelledForm.size() >= heardForm.size())
        return spelled;
    // Checks whether the spelled form is a subsequence of the heard one: position advances at each
    // match and reaches the end only if all its letters occur in order. Heard "Kowalski" wins over
    // spelled "Kowaski".
    qsizetype position = 0;
    for (const uint c : heardForm) {
        if (position < spelledForm.size() && spelledForm[position] == c)
            ++position;
    }
    return position == spelledForm.size() ? heard : spelled;
}

TermVerdict CorrectionLearner::termVerdict(const QStringList &oldWords, const QStringList &newWords,
                                           bool atSentenceStart, const IsRealWord &isRealWord)
{
    const auto texts = placeTexts(oldWords, newWords);
    if (const auto *reason = std::get_if<LearningSkipReason>(&texts))
        return *reason;
    const Place &place = std::get<Place>(texts);
    // The sides differ at most in case. A capital inside, as in "GitHub", is learned anywhere; a
    // capital at the front, as in "Anna", only where no sentence starts, since there it may be
    // mere sentence case.
    if (place.oldText.toLower() == place.newText.toLower()) {
        if (place.oldText == place.newText)
            return LearningSkipReason::punctuation;
        if (hasUpperAfterFirst(place.newText))
            return pairOf(place);
        if (!startsUpper(place.newText) || atSentenceStart)
            return LearningSkipReason::sentenceCase;
        return pairOf(place);
    }
    // The letters differ, and the new text looks like a term: a further capital, a leading one
    // inside a sentence, a digit, or a word the test does not know.
    if (hasOtherUpper(place.newText) || (startsUpper(place.newText) && !atSentenceStart) ||
        any(place.newText, isNumber) || !allReal(place.newText, isRealWord))
        return pairOf(place);
    // From here the new text is made of real words, so the old side must show the mishearing: it
    // holds an unknown word and is close enough. With "recieve" unknown, "receive" is 2 edits over
    // 7 away and is learned.
    if (!allReal(place.oldText, isRealWord) &&
        normalizedDistance(place.oldText, place.newText) <= 0.5)
        return pairOf(place);
    return LearningSkipReason::ordinaryWords;
}

// Has no sentence position to go by, so a leading capital proves nothing here; whether the old
// words are real takes its place.
TermVerdict CorrectionLearner::manualTerm(const QStringList &oldWords, const QStringList &newWords,
                                          const IsRealWord &isRealWord)
{
    const auto texts = placeTexts(oldWords, newWords);
    if (const auto *reason = std::get_if<LearningSkipReason>(&texts))
        return *reason;
    const Place &place = std::get<Place>(texts);
    const bool oldReal = allReal(place.oldText, isRealWord);
    if (place.oldText.toLower() == place.newText.toLower()) {
        if (place.oldText == place.newText)
            return LearningSkipReason::punctuation;
        if (hasUpperAfterFirst(place.newText))
            return pairOf(place);
        // A known word that merely changed its leading case is ordinary; an unknown one is still
        // worth a pair.
        if (oldReal)
            return LearningSkipReason::sentenceCase;
        return pairOf(place);
    }
    if (hasUpperAfterFirst(place.newText) || any(place.newText, isNumber) ||
        !allReal(place.newText, isRealWord) || !oldReal)
        return pairOf(place);
    // Both sides are real words by now. This must precede the distance test, which another ending
    // would pass: "order" to "orders" is 1 edit over 6.
    if (isInflection(place.oldText, place.newText))
        return LearningSkipReason::ordinaryWords;
    if (normalizedDistance(place.oldText, place.newText) <= 0.5)
        return pairOf(place);
    return LearningSkipReason::ordinaryWords;
}

QList<TokenDiff::Hunk> CorrectionLearner::dropTrailingInsert(const QList<TokenDiff::Hunk> &hunks)
{
    if (trailingInsertCount(hunks) == 0)
        return hunks;
    return hunks.first(hunks.size() - 1);
}

// Number of new words in a final insertion, or 0. A lone hunk gives 0, because nothing comes
// before it that the user could have typed on from.
qsizetype CorrectionLearner::trailingInsertCount(const QList<TokenDiff::Hunk> &hunks)
{
    if (hunks.size() < 2)
        return 0;
    const auto *change = std::get_if<TokenDiff::Change>(&hunks.last());
    return change && change->oldWords.isEmpty() ? change->newWords.size() : 0;
}

CorrectionAnalysis CorrectionLearner::shortPaste(const QStringList &oldWords,
                                                 const QStringList &newWords,
                                                 const IsRealWord &isRealWord)
{
    CorrectionAnalysis analysis;
    // A paste this short has no surrounding text, so it is treated as a sentence start and a
    // leading capital alone teaches nothing.
    const TermVerdict verdict = termVerdict(oldWords, newWords, true, isRealWord);
    if (const auto *pair = std::get_if<TermCorrection>(&verdict))
        analysis.terms = {*pair};
    else
        analysis.skipped = {{oldWords.join(QLatin1Char(' ')), newWords.join(QLatin1Char(' ')),
                             std::get<LearningSkipReason>(verdict)}};
    analysis.words = oldWords.size();
    // The paste is judged as one place, so all its words count as changed.
    analysis.changed = oldWords.size();
    return analysis;
}

CorrectionAnalysis CorrectionLearner::analyze(const QString &delivered, const QString &corrected,
                                              const IsRealWord &isRealWord)
{
    const QString before = delivered.trimmed();
    const QString after = corrected.trimmed();
    // Differences in outer whitespace alone count as no edit: the words are reported with nothing
    // changed.
    if (before == after) {
        CorrectionAnalysis same;
        same.words = TokenDiff::words(before).size();
        return same;
    }
    const auto diff = TokenDiff::hunks(before, after);
    if (after.isEmpty() || !diff)
        return rewrite();
    const QStringList oldWords = TokenDiff::words(before);
    const QStringList newWords = TokenDiff::words(after);
    const qsizetype trailing = trailingInsertCount(*diff);
    const QList<TokenDiff::Hunk> hunks = dropTrailingInsert(*diff);
    // The words typed on are taken off the new count as well as the hunks: 5 delivered words
    // followed by 10 more are compared as 5 against 5.
    const double similarity =
        TokenDiff::similarity(hunks, oldWords.size(), newWords.size() - trailing);
    if (similarity >= 0.5) {
        CorrectionAnalysis analysis;
        // The last word before the current place, as it stands in the corrected text; none at the
        // very beginning. A deletion leaves it as it was.
        std::optional<QString> lastWord;
        qint64 sum = 0;
        for (const TokenDiff::Hunk &hunk : hunks) {
            if (const auto *equal = std::get_if<TokenDiff::Equal>(&hunk)) {
                lastWord = equal->words.last();
                continue;
            }
            const auto &change = std::get<TokenDiff::Change>(hunk);
            // A place counts by its longer side, so insertions weigh in as well as deletions.
            sum += std::max(change.oldWords.size(), change.newWords.size());
            const bool atStart = !lastWord || isSentenceEnd(*lastWord);
            const TermVerdict verdict =
                termVerdict(change.oldWords, change.newWords, atStart, isRealWord);
            if (const auto *pair = std::get_if<TermCorrection>(&verdict)) {
                appendOnce(analysis.terms, *pair);
            } else {
                analysis.skipped.append({change.oldWords.join(QLatin1Char(' ')),
                                         change.newWords.join(QLatin1Char(' ')),
                                         std::get<LearningSkipReason>(verdict)});
                // Set for any skip reason, a change of punctuation included.
                analysis.hasStyleChange = true;
            }
            if (!change.newWords.isEmpty())
                lastWord = change.newWords.last();
        }
        analysis.words = oldWords.size();
        // Capped at the delivered words: if one of 4 words became six, the sum is 6 but changed is
        // 4.
        analysis.changed = std::min<qint64>(oldWords.size(), sum);
        return analysis;
    }
    // Little matches, yet up to 3 words on each side may be a single misheard term, so they get a
    // verdict as a whole.
    if (oldWords.size() > 3 || newWords.size() > 3)
        return rewrite();
    return shortPaste(oldWords, newWords, isRealWord);
}

ManualVerdict CorrectionLearner::manual(const QString &original, const QString &corrected,
                                        const IsRealWord &isRealWord)
{
    const QString before = original.trimmed();
    const QString after = corrected.trimmed();
    if (before == after)
        return {ManualVerdict::Kind::unchanged, {}};
    const ManualVerdict rewritten{ManualVerdict::Kind::rewrite, {}};
    if (after.isEmpty())
        return rewritten;
    const QStringList oldWords = TokenDiff::words(before);
    const QStringList newWords = TokenDiff::words(after);
    // Short texts are judged as one place without a diff, and a refusal of any kind is reported as
    // a rewrite.
    if (oldWords.size() <= 3 && newWords.size() <= 3) {
        const TermVerdict verdict = manualTerm(oldWords, newWords, isRealWord);
        if (const auto *pair = std::get_if<TermCorrection>(&verdict))
            return {ManualVerdict::Kind::terms, {*pair}};
        return rewritten;
    }
    const auto hunks = TokenDiff::hunks(before, after);
    // Words added at the end are kept here, so they count in the similarity; as a pure insertion
    // they yield no pair.
    if (!hunks || TokenDiff::similarity(*hunks, oldWords.size(), newWords.size()) < 0.5)
        return rewritten;
    QList<TermCorrection> terms;
    for (const TokenDiff::Hunk &hunk : *hunks) {
        const auto *change = std::get_if<TokenDiff::Change>(&hunk);
        if (!change)
            continue;
        const TermVerdict verdict = manualTerm(change->oldWords, change->newWords, isRealWord);
        if (const auto *pair = std::get_if<TermCorrection>(&verdict))
            appendOnce(terms, *pair);
    }
    // Similar texts without a single pair still count as a rewrite, so a terms verdict has at
    // least one.
    if (terms.isEmpty())
        return rewritten;
    return {ManualVerdict::Kind::terms, terms};
}
