/*
 * Runs ICU regular expressions on QString text. Both libraries store UTF-16, so the offsets ICU
 * reports index the QString directly. Each search creates its own matcher, which holds the
 * changing state, over the shared pattern. ICU reports errors through a status code, which the
 * matching methods turn into no match or unchanged text.
 */
#include "Text/ICUPattern.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

icu::UnicodeString toICU(const QString &text)
{
    // The length is passed explicitly, so a NUL character inside the text does not cut it short.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromICU(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

struct Compiled
{
    std::unique_ptr<icu::RegexPattern> regex;
    QString error;
};

Compiled compileICU(const QString &pattern, uint32_t flags)
{
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> regex(
        icu::RegexPattern::compile(toICU(pattern), flags, parseError, status));
    if (U_FAILURE(status))
        return {nullptr, QString::fromLatin1(u_errorName(status))};
    return {std::move(regex), {}};
}

ICUPattern::Match currentMatch(const icu::RegexMatcher &matcher)
{
    UErrorCode status = U_ZERO_ERROR;
    ICUPattern::Match match;
    // groupCount() does not count group 0, the whole match, hence the <=. For (a)|(b) on "b" the
    // starts are 0, -1, 0 and the ends 1, -1, 1.
    for (int group = 0; group <= matcher.groupCount(); ++group) {
        match.starts.append(matcher.start(group, status));
        match.ends.append(matcher.end(group, status));
    }
    return match;
}

} // namespace

QString ICUPattern::Match::captured(const QString &text, int group) const
{
    // Without this test the -1 offsets would reach mid(). The group number itself must exist in
    // the pattern, as the lists are read with at().
    if (!matched(group))
        return {};
    return text.mid(start(group), end(group) - start(group));
}

ICUPattern::ICUPattern(std::shared_ptr<const icu::RegexPattern> regex)
    : m_regex(std::move(regex))
{}

ICUPattern ICUPattern::constant(const QString &pattern)
{
    Compiled compiled = compileICU(pattern, 0);
    if (!compiled.regex) {
        qFatal("Invalid ICU pattern %s: %s", qUtf8Printable(pattern),
               qUtf8Printable(compiled.error));
    }
    return ICUPattern(std::move(compiled.regex));
}

std::optional<ICUPattern> ICUPattern::compile(const QString &pattern, bool caseInsensitive)
{
    Compiled compiled = compileICU(pattern, caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0);
    if (!compiled.regex)
        return std::nullopt;
    return ICUPattern(std::move(compiled.regex));
}

QList<ICUPattern::Match> ICUPattern::matches(const QString &text) const
{
    // The matcher refers to this string instead of copying it, so it must outlive the matcher and
    // cannot be passed as a temporary.
    const icu::UnicodeString input = toICU(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_regex->matcher(input, status));
    QList<Match> found;
    if (U_FAILURE(status))
        return found;
    // An error during the search ends the loop and keeps the matches found so far.
    while (matcher->find(status) && U_SUCCESS(status))
        found.append(currentMatch(*matcher));
    return found;
}

std::optional<ICUPattern::Match> ICUPattern::firstMatch(const QString &text) const
{
    const icu::UnicodeString input = toICU(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_regex->matcher(input, status));
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    return currentMatch(*matcher);
}

QString ICUPattern::replaceAll(const QString &text, const QString &replacementTemplate) const
{
    const icu::UnicodeString input = toICU(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_regex->matcher(input, status));
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString result = matcher->replaceAll(toICU(replacementTemplate), status);
    // A template that names a group the pattern lacks, for example, fails here and gives the text
    // back unchanged.
    return U_FAILURE(status) ? text : fromICU(result);
}

int ICUPattern::groupNumber(const QString &name) const
{
    UErrorCode status = U_ZERO_ERROR;
    const int number = m_regex->groupNumberFromName(toICU(name), status);
    // The status decides, because the returned number means nothing after a failed lookup.
    return U_FAILURE(status) ? -1 : number;
}

QString ICUPattern::escaped(const QString &text)
{
    QString pattern;
    // Going by code points turns a surrogate pair into one escape. Everything but ASCII letters
    // and digits is escaped, so no list of special characters is needed: "a.b" becomes a\x{2e}b.
    for (const char32_t codePoint : text.toUcs4()) {
        const bool plain = (codePoint >= 'a' && codePoint <= 'z') ||
                           (codePoint >= 'A' && codePoint <= 'Z') ||
                           (codePoint >= '0' && codePoint <= '9');
        if (plain)
            pattern.append(QChar(char16_t(codePoint)));
        else
            pattern.append(QStringLiteral("\\x{%1}").arg(uint(codePoint), 0, 16));
    }
    return pattern;
}

QString ICUPattern::escapedTemplate(const QString &text)
{
    QString escapedText;
    escapedText.reserve(text.size());
    for (const QChar c : text) {
        // Backslash and dollar are the two special characters of an ICU template, so "5$" becomes
        // "5\$".
        if (c == QLatin1Char('\\') || c == QLatin1Char('$'))
            escapedText.append(QLatin1Char('\\'));
        escapedText.append(c);
    }
    return escapedText;
}
