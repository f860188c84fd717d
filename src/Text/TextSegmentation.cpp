/*
 * Recognises languages with CLD2, cuts sentences and words with ICU break iterators, and counts
 * characters and splits at white space with Qt. Each call to sentences or wordCount creates its
 * own iterator for the given language. If ICU cannot supply one, the whole text counts as a single
 * sentence and the word count is 0.
 */
#include "Text/TextSegmentation.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cld2/public/compact_lang_det.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace TextSegmentation {

namespace {

// Both string types hold UTF-16, so positions in the ICU copy are valid in the QString too;
// sentences relies on this.
icu::UnicodeString toICU(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// A malformed language tag leads to the root locale and its general rules.
icu::Locale localeFor(const QString &language)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(language.toStdString(), status);
    return U_FAILURE(status) ? icu::Locale::getRoot() : locale;
}

} // namespace

std::optional<QString> dominantLanguage(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    bool reliable = false;
    // The third argument declares the input to be plain text, not HTML.
    const CLD2::Language language =
        CLD2::DetectLanguage(utf8.constData(), int(utf8.size()), true, &reliable);
    if (!reliable || language == CLD2::UNKNOWN_LANGUAGE)
        return std::nullopt;
    return QString::fromLatin1(CLD2::LanguageCode(language));
}

QStringList sentences(const QString &text, const QString &language)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createSentenceInstance(localeFor(language), status));
    if (U_FAILURE(status))
        return {text};
    // The iterator refers to this string, so it must stay alive and unchanged while the iterator
    // is in use.
    const icu::UnicodeString input = toICU(text);
    breaks->setText(input);
    QStringList found;
    int32_t start = breaks->first();
    // Each pair of neighbouring boundaries encloses one sentence, including the white space after
    // it.
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaks->next())
        found.append(text.mid(start, end - start));
    return found;
}

int wordCount(const QString &text, const QString &language)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createWordInstance(localeFor(language), status));
    if (U_FAILURE(status))
        return 0;
    const icu::UnicodeString input = toICU(text);
    breaks->setText(input);
    int words = 0;
    breaks->first();
    while (breaks->next() != icu::BreakIterator::DONE) {
        // The status describes the token just passed; values below this limit mark spaces and
        // punctuation.
        if (breaks->getRuleStatus() >= UBRK_WORD_NONE_LIMIT)
            ++words;
    }
    return words;
}

QStringList splitAtWhitespace(const QString &text)
{
    static const QRegularExpression whitespace(QStringLiteral(R"(\s+)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return text.split(whitespace, Qt::SkipEmptyParts);
}

int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder returns -1 once no boundary is left. A letter with a combining accent counts as
    // one.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace TextSegmentation
