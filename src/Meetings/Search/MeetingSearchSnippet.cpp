/*
 * Cuts an excerpt out of a text around the first place a search term occurs and marks the matches
 * in it. make() collapses the white space, has matchesIn() find the ranges, picks a window near
 * the first of them and carries the ranges over to the excerpt. Matching runs on a folded copy
 * whose positions are mapped back, so ranges count elements of the unfolded character list.
 * Nothing is kept between calls.
 */
#include "Meetings/Search/MeetingSearchSnippet.h"

#include "Data/MeetingSearch.h"
#include "Support/TextCharacters.h"

#include <algorithm>
#include <optional>

namespace {

struct Folded
{
    QStringList characters;
    std::optional<QList<qsizetype>> owners; // folded position -> input position
};

Folded fold(const QStringList &characters)
{
    const QStringList whole =
        TextCharacters::split(MeetingSearch::fold(characters.join(QString())));
    // Equal counts are taken to mean that positions line up one to one, so no map is needed.
    // Otherwise each character is folded alone and each piece notes where it came from: if
    // character 2 gives two pieces, the owners read 0, 1, 2, 2, 3.
    if (whole.size() == characters.size()) {
        return {whole, std::nullopt};
    }
    Folded folded;
    folded.owners.emplace();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        for (const QString &piece : TextCharacters::split(MeetingSearch::fold(characters[i]))) {
            folded.characters.append(piece);
            folded.owners->append(i);
        }
    }
    return folded;
}

// Comparing with the plain space is enough for the output of collapsedCharacters(), which leaves
// no other white space.
bool isSpace(const QStringList &characters, qsizetype index)
{
    return characters[index] == QLatin1String(" ");
}

// Drops white space at both ends and makes one space of each run inside. The result is split again
// after joining, so that offsets count the collapsed text.
QStringList collapsedCharacters(const QString &text)
{
    QStringList pieces;
    QString current;
    for (const QString &character : TextCharacters::split(text)) {
        if (TextCharacters::isWhiteSpace(character)) {
            if (!current.isEmpty()) {
                pieces.append(current);
                current.clear();
            }
        } else {
            current += character;
        }
    }
    if (!current.isEmpty()) {
        pieces.append(current);
    }
    return TextCharacters::split(pieces.join(QLatin1Char(' ')));
}

} // namespace

QList<MeetingSearchSnippet::Range> MeetingSearchSnippet::matchesIn(const QStringList &characters,
                                                                   const QStringList &terms)
{
    const Folded folded = fold(characters);
    const auto owner = [&folded](qsizetype position) {
        return folded.owners ? (*folded.owners)[position] : position;
    };
    QList<Range> found;
    for (const QString &term : terms) {
        const QStringList needle = TextCharacters::split(term);
        const qsizetype k = needle.size();
        // An empty needle would match everywhere and move p on by 0, so the loop would not end.
        if (k == 0 || k > folded.characters.size()) {
            continue;
        }
        for (qsizetype p = 0; p + k <= folded.characters.size();) {
            if (std::equal(needle.begin(), needle.end(), folded.characters.begin() + p)) {
                // The end comes from the owner of the last matched piece, so a character folded
                // into several pieces is covered whole. The range then grows over letters and
                // digits: "eet" in "meeting" starts as 1 to 4 and becomes 0 to 7.
                Range range{owner(p), owner(p + k - 1) + 1};
                while (range.start > 0 &&
                       TextCharacters::isLetterOrNumber(characters[range.start - 1])) {
                    --range.start;
                }
                while (range.end < characters.size() &&
                       TextCharacters::isLetterOrNumber(characters[range.end])) {
                    ++range.end;
                }
                found.append(range);
                p += k;
            } else {
                ++p;
            }
        }
    }
    // The terms were searched one after another, so their ranges are not in order yet. The merge
    // looks only at the last range and needs ascending starts; ranges that merely touch are joined
    // too.
    std::stable_sort(found.begin(), found.end(),
                     [](const Range &a, const Range &b) { return a.start < b.start; });
    QList<Range> merged;
    for (const Range &range : found) {
        if (!merged.isEmpty() && range.start <= merged.last().end) {
            merged.last().end = std::max(merged.last().end, range.end);
        } else {
            merged.append(range);
        }
    }
    return merged;
}

MeetingSearchSnippet MeetingSearchSnippet::make(const QString &text, const QStringList &terms,
                                                int length)
{
    const QStringList characters = collapsedCharacters(text);
    const QList<Range> ranges = matchesIn(characters, terms);
    const qsizetype n = characters.size();
    const qsizetype window = std::max(length, 1);
    if (n <= window) {
        return {characters.join(QString()), ranges};
    }
    const Range first = ranges.isEmpty() ? Range{} : ranges.first();
    const qsizetype f = first.start;
    const qsizetype g = first.end;
    // A third of the room beside the match goes before it: with a window of 100 and a match from
    // 40 to 50, (100 - 10) / 3 = 30, so the window runs from 10 to 110.
    qsizetype start = std::max<qsizetype>(0, f - (window - std::min(window, g - f)) / 3);
    qsizetype end = start + window;
    const bool atTextEnd = end >= n;
    // Near the end of the text the window slides back to keep its full length; n > window here, so
    // start stays above 0.
    if (atTextEnd) {
        start = n - window;
        end = n;
    }
    if (start > 0 && !isSpace(characters, start - 1)) {
        // A start inside a word moves behind the next space within 16 characters, but not past the
        // start of the first match. Without such a space the word stays cut.
        const qsizetype limit = std::min(start + 16, f == g ? end : f);
        for (qsizetype k = start; k < limit; ++k) {
            if (isSpace(characters, k)) {
                start = k + 1;
                break;
            }
        }
    }
    if (!atTextEnd && !isSpace(characters, end)) {
        // The end may step back to a space at most 16 characters earlier, but not into the first
        // match: with end 110 and g 50, positions 109 down to 94 are tried. When the match runs
        // past the window, lower equals end and nothing is tried.
        const qsizetype lower = std::min(end, std::max({start, g, end - 16}));
        for (qsizetype p = end - 1; p >= lower; --p) {
            if (isSpace(characters, p)) {
                end = p;
                break;
            }
        }
    }
    while (start < end && isSpace(characters, start)) {
        ++start;
    }
    while (start < end && isSpace(characters, end - 1)) {
        --end;
    }
    const QString ellipsis = QStringLiteral("…");
    MeetingSearchSnippet snippet;
    snippet.text = (start > 0 ? ellipsis : QString()) +
                   characters.mid(start, end - start).join(QString()) +
                   (end < n ? ellipsis : QString());
    // The ellipsis takes position 0, so the character at start lands on 1: a start of 10 gives a
    // shift of -9, and a match at 40 moves to 31.
    const qsizetype shift = start > 0 ? 1 - start : 0;
    for (const Range &range : ranges) {
        // A range across an edge is cut there; one wholly outside the window ends up with no
        // length and is dropped.
        const Range clipped{std::max(range.start, start), std::min(range.end, end)};
        if (clipped.start < clipped.end) {
            snippet.matches.append({clipped.start + shift, clipped.end + shift});
        }
    }
    return snippet;
}
