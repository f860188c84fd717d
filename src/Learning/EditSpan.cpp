/*
 * Follows a pasted text by its surroundings instead of by a fixed position. Comparing the field
 * before and after the paste gives the changed region, which settles where the delivered text
 * landed. The text on both sides of that place is then kept as an anchor, and later values of the
 * field are cut between the two anchor pieces to get the span as it reads now. Where a search text
 * occurs more than once, the occurrence closest to the expected offset is taken.
 */
#include "Learning/EditSpan.h"

#include <algorithm>
#include <cstdlib>

namespace {

qsizetype leadingWhiteSpace(const QString &text)
{
    qsizetype count = 0;
    while (count < text.size() && text.at(count).isSpace())
        ++count;
    return count;
}

// The occurrence of `needle` nearest to `expected`, non-overlapping search
// from the left; ties keep the earlier one.
std::optional<qsizetype> nearest(const QString &haystack, const QString &needle, qsizetype expected)
{
    std::optional<qsizetype> best;
    for (qsizetype at = haystack.indexOf(needle); at != -1;
         at = haystack.indexOf(needle, at + std::max<qsizetype>(1, needle.size()))) {
        if (!best || std::abs(at - expected) < std::abs(*best - expected))
            best = at;
    }
    return best;
}

} // namespace

namespace EditSpan {

TextRange inserted(const QString &before, const QString &after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    if (before.size() > prefix) {
        // The limit keeps the suffix from running into the prefix: "aba" becoming "ababa" matches
        // a prefix of 3, leaves nothing to compare, and gives {3, 2}.
        const qsizetype limit = std::min(before.size() - prefix, after.size() - prefix);
        while (suffix < limit &&
               before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
            ++suffix;
    }
    return {prefix, after.size() - prefix - suffix};
}

std::optional<TextRange> locate(const QString &delivered, const QString &before,
                                const QString &after)
{
    const QString text = delivered.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const TextRange region = inserted(before, after);
    const QString regionText = after.mid(region.location, region.length);
    if (regionText.trimmed() == text)
        return TextRange{region.location + leadingWhiteSpace(regionText), text.size()};
    const std::optional<qsizetype> found = nearest(after, text, region.location);
    if (!found)
        return std::nullopt;
    return TextRange{*found, text.size()};
}

Anchor anchor(const QString &text, const TextRange &paste)
{
    const qsizetype from = std::max<qsizetype>(0, paste.location - anchorUnits);
    // For "Hi Bob!" with the paste at {3, 3} this gives the prefix "Hi ", the suffix "!", location
    // 3 and tail 1.
    return {text.mid(from, paste.location - from), text.mid(paste.end(), anchorUnits),
            paste.location, text.size() - paste.end()};
}

std::optional<QString> extract(const QString &value, const Anchor &anchor)
{
    qsizetype start = 0;
    if (!anchor.prefix.isEmpty()) {
        const std::optional<qsizetype> found =
            nearest(value, anchor.prefix, anchor.location - anchor.prefix.size());
        if (!found)
            return std::nullopt;
        start = *found + anchor.prefix.size();
    }
    // With no suffix the paste reached the field's end, so whatever now follows the start belongs
    // to the span.
    qsizetype end = value.size();
    if (!anchor.suffix.isEmpty()) {
        // A short suffix (the trailing space) may recur inside the span: the
        // one that keeps its distance to the field's end is the paste's.
        const std::optional<qsizetype> found =
            nearest(value.mid(start), anchor.suffix, value.size() - anchor.tail - start);
        if (!found)
            return std::nullopt;
        // The hit is relative to start. In "Hi Bobby!" with prefix "Hi ", suffix "!" and tail 1,
        // start is 3, the suffix is expected and found at 5, and the end is 8: "Bobby".
        end = start + *found;
    }
    return value.mid(start, end - start);
}

} // namespace EditSpan
