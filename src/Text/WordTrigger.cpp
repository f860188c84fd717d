/*
 * Finds trigger phrases as whole words, ignoring case by full Unicode case folding. fromText
 * stores the folded pieces of a trigger and its first word as the key; wordsOf collects the folded
 * words of a text, so that a trigger whose key is missing can be skipped. replaceAll tries each
 * position with matchEnd, which checks the word edges and hands the pieces to pieceEnd. The key
 * and wordsOf must keep using the same word characters and folding, or the quick check would skip
 * real matches.
 */
#include "Text/WordTrigger.h"

#include "Support/TextCharacters.h"

#include <QRegularExpression>

#include <array>

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/ustring.h>

namespace {

const icu::UnicodeSet &wordCharacters()
{
    // Scripts usually written without spaces are taken out, so a Latin word directly beside
    // Chinese characters still has a word edge there.
    static const icu::UnicodeSet set = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeSet built(
            icu::UnicodeString(u"[[\\p{L}\\p{M}\\p{N}]-[\\p{scx=Han}\\p{scx=Hiragana}"
                               u"\\p{scx=Katakana}\\p{scx=Hangul}\\p{scx=Thai}]]"),
            status);
        if (U_FAILURE(status))
            qFatal("Invalid word character set: %s", u_errorName(status));
        // A frozen set can no longer change, so several threads may read it at once.
        built.freeze();
        return built;
    }();
    return set;
}

// Expects `at` to be inside the text. A surrogate without its partner is returned as it is and
// counts as one unit in width.
char32_t codePointAt(const QString &text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    return c.unicode();
}

// Expects `at` to be at least 1.
char32_t codePointBefore(const QString &text, qsizetype at)
{
    const QChar c = text.at(at - 1);
    if (c.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), c);
    return c.unicode();
}

qsizetype width(char32_t c)
{
    return QChar::requiresSurrogates(c) ? 2 : 1;
}

QString fullyFolded(QStringView text)
{
    // Full folding can lengthen text, as "ß" becomes "ss", but to no more than three times its
    // UTF-16 units, so the buffer suffices. A failure gives an empty string.
    QString folded(text.size() * 3, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), int32_t(folded.size()),
                      reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()),
                      U_FOLD_CASE_DEFAULT, &status);
    folded.truncate(U_FAILURE(status) ? 0 : length);
    return folded;
}

// A folded character: at most three code points.
struct FoldedCharacter
{
    // Three code points need at most six units, even when all are surrogate pairs.
    std::array<char16_t, 8> units{};
    qsizetype size = 0;

    // The view points into this object and must not outlive it.
    QStringView view() const { return QStringView(units.data(), size); }
};

FoldedCharacter foldedCodePoint(char32_t c)
{
    FoldedCharacter folded;
    // ASCII is folded directly, which spares an ICU call for the most common characters.
    if (c < 0x80) {
        folded.units[0] = char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        folded.size = 1;
        return folded;
    }
    // The second unit has meaning only for a surrogate pair; the length passed below leaves it out
    // otherwise.
    const std::array<char16_t, 2> units{QChar::requiresSurrogates(c) ? QChar::highSurrogate(c)
                                                                     : char16_t(c),
                                        QChar::lowSurrogate(c)};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strFoldCase(reinterpret_cast<UChar *>(folded.units.data()), int32_t(folded.units.size()),
                      reinterpret_cast<const UChar *>(units.data()),
                      int32_t(QChar::requiresSurrogates(c) ? 2 : 1), U_FOLD_CASE_DEFAULT, &status);
    folded.size = U_FAILURE(status) ? 0 : length;
    return folded;
}

bool isSpaceCodePoint(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}

// The first run of word characters, or empty.
QString firstWord(const QString &text)
{
    qsizetype begin = 0;
    while (begin < text.size() && !WordTrigger::isWordCharacter(codePointAt(text, begin)))
        begin += width(codePointAt(text, begin));
    qsizetype end = begin;
    while (end < text.size() && WordTrigger::isWordCharacter(codePointAt(text, end)))
        end += width(codePointAt(text, end));
    return text.mid(begin, end - begin);
}

} // namespace

bool WordTrigger::isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return wordCharacters().contains(UChar32(c));
}

std::optional<WordTrigger> WordTrigger::fromText(const QString &trigger)
{
    WordTrigger made;
    for (const QString &piece : TextCharacters::splitAtWhitespace(trigger))
        made.m_pieces.append(fullyFolded(piece));
    if (made.m_pieces.isEmpty())
        return std::nullopt;
    // The key can be shorter than the first piece: "C++ code" has the pieces "c++" and "code" but
    // the key "c". It is empty for a trigger without word characters.
    made.m_key = fullyFolded(firstWord(trigger));
    return made;
}

QSet<QString> WordTrigger::wordsOf(const QString &text)
{
    QSet<QString> words;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype begin = at;
        while (at < text.size() && isWordCharacter(codePointAt(text, at)))
            at += width(codePointAt(text, at));
        if (at > begin)
            words.insert(fullyFolded(QStringView(text).mid(begin, at - begin)));
        else
            at += width(codePointAt(text, at));
    }
    return words;
}

QString WordTrigger::replaceAll(const QString &text, const QString &replacement) const
{
    QString result;
    qsizetype copied = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype end = matchEnd(text, at);
        if (end < 0) {
            at += width(codePointAt(text, at));
            continue;
        }
        // Copies the untouched text since the last match. The search resumes behind the match, so
        // inserted text is not searched again.
        result.append(QStringView(text).mid(copied, at - copied));
        result.append(replacement);
        copied = at = end;
    }
    if (copied == 0)
        return text;
    result.append(QStringView(text).mid(copied));
    return result;
}

// Where a match starting at `at` ends, or -1.
qsizetype WordTrigger::matchEnd(const QString &text, qsizetype at) const
{
    // Only the neighbouring character counts, not how the trigger begins: "york" is not found in
    // "newyork", nor ".net" in "asp.net".
    if (at > 0 && isWordCharacter(codePointBefore(text, at)))
        return -1;
    qsizetype position = at;
    for (qsizetype n = 0; n < m_pieces.size(); ++n) {
        if (n > 0) {
            const qsizetype spaceStart = position;
            // Pieces must be separated by white space, but its kind and amount are free: "new
            // york" also matches "New" and "York" on two lines.
            while (position < text.size() && isSpaceCodePoint(codePointAt(text, position)))
                position += width(codePointAt(text, position));
            if (position == spaceStart)
                return -1;
        }
        position = pieceEnd(text, position, m_pieces.at(n));
        if (position < 0)
            return -1;
    }
    if (position < text.size() && isWordCharacter(codePointAt(text, position)))
        return -1;
    return position;
}

// The text's characters at `at`, folded one by one, must spell the piece
// and end with it.
qsizetype WordTrigger::pieceEnd(const QString &text, qsizetype at, const QString &piece)
{
    qsizetype matched = 0;
    qsizetype position = at;
    while (matched < piece.size()) {
        if (position >= text.size())
            return -1;
        const char32_t c = codePointAt(text, position);
        const FoldedCharacter folded = foldedCodePoint(c);
        // A character must fit with its whole folding: "ß" gives "ss" and so does not match the
        // piece "s". An empty folding is refused because it would match without advancing in the
        // piece.
        if (folded.size == 0 || QStringView(piece).mid(matched, folded.size) != folded.view())
            return -1;
        matched += folded.size;
        // The two positions advance separately, because folding changes lengths: the piece
        // "strasse" has seven units, but "Straße" in the text has six.
        position += width(c);
    }
    return position;
}
