/*
 * Builds the final system message from a mode's template, the user's vocabulary and what was
 * learned about the user. The template's dictionary placeholder is filled in, or its line is
 * dropped when there are no terms; hints, writing style and target app follow as added lines. Both
 * lists are trimmed, freed of duplicates and cut to fixed limits, so a large vocabulary cannot
 * swell the message without bound. Lengths are counted in grapheme clusters, not in the UTF-16
 * units of QString.
 */
#include "Enhancement/CleanupPrompt.h"

#include "Enhancement/BuiltInAIModes.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace CleanupPrompt {

namespace {

const QString placeholder = QStringLiteral("{DICTIONARY}");
const QString separator = QStringLiteral(", ");

// Whichever of the two limits is reached first ends the list, and the length includes the
// separators.
constexpr qsizetype maxTerms = 150;
constexpr qsizetype maxTermsLength = 1500;
constexpr qsizetype maxHints = 40;
constexpr qsizetype maxHintsLength = 800;
constexpr qsizetype maxStyleLength = 700;

// Collects items under a count and a length limit; the first item that does
// not fit ends the list.
class BoundedList
{
public:
    BoundedList(qsizetype maxItems, qsizetype maxLength)
        : m_maxItems(maxItems)
        , m_maxLength(maxLength)
    {}

    // False when the list is closed.
    bool add(const QString &item)
    {
        // The separator counts from the second item on, so the limit holds for the joined text.
        // With 1498 of 1500 characters used, a one-letter term costs 3 and is refused.
        const qsizetype cost = characterCount(item) + (m_items.isEmpty() ? 0 : separator.size());
        if (m_items.size() >= m_maxItems || m_length + cost > m_maxLength) {
            return false;
        }
        m_items.append(item);
        m_length += cost;
        return true;
    }

    QString joined() const { return m_items.join(separator); }

private:
    qsizetype m_maxItems;
    qsizetype m_maxLength;
    QStringList m_items;
    qsizetype m_length = 0;
};

} // namespace

// Empty text gives 0, because the finder answers -1 at once. A letter followed by a combining
// accent counts as one, where size() would say two.
qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

// Cuts only at cluster boundaries, so an accented letter or a composed emoji is not split. Text
// with fewer than count clusters comes back whole.
QString leadingCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) {
            return text;
        }
        end = next;
    }
    return text.left(end);
}

QString defaultTemplate()
{
    return BuiltInAIModes::cleanupPrompt();
}

QString dictionaryList(const QStringList &terms)
{
    BoundedList list(maxTerms, maxTermsLength);
    QSet<QString> seen;
    for (const QString &term : terms) {
        const QString trimmed = term.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        // Case is ignored for duplicates and the first spelling wins: "Qt" followed by "QT" leaves
        // "Qt".
        const QString key = trimmed.toLower();
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        if (!list.add(trimmed)) {
            break;
        }
    }
    return list.joined();
}

QString hintList(const QList<TermCorrection> &hints)
{
    BoundedList list(maxHints, maxHintsLength);
    QSet<QString> seen;
    for (const TermCorrection &hint : hints) {
        const QString misheard = hint.misheard.trimmed();
        const QString correct = hint.correct.trimmed();
        if (misheard.isEmpty() || correct.isEmpty()) {
            continue;
        }
        // Only the misheard side decides about duplicates, so of two corrections for the same word
        // the earlier one is sent.
        const QString key = misheard.toLower();
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        if (!list.add(misheard + QStringLiteral(" -> ") + correct)) {
            break;
        }
    }
    return list.joined();
}

// Drops the whole line, with whatever else stands in it, so that no sentence is left introducing
// an empty list.
QString removingPlaceholderLine(const QString &text)
{
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.contains(placeholder)) {
            kept.append(line);
        }
    }
    return kept.join(QLatin1Char('\n'));
}

QString system(const QString &template_, const QStringList &vocabulary,
               const LearningPromptContext &learned)
{
    // A template of nothing but whitespace counts as empty; any other is used untrimmed.
    QString result = template_.trimmed().isEmpty() ? defaultTemplate() : template_;

    const QString dictionary = dictionaryList(vocabulary);
    if (dictionary.isEmpty()) {
        result = removingPlaceholderLine(result);
    } else if (result.contains(placeholder)) {
        result.replace(placeholder, dictionary);
    } else {
        // A user's own template may lack the placeholder; the terms then get a line of their own
        // instead of being lost.
        result += QStringLiteral("\nSpell these terms exactly when they are meant: ") + dictionary;
    }

    const QString hints = hintList(learned.hints);
    if (!hints.isEmpty()) {
        result += QStringLiteral("\nThe speech engine often mishears these for this user "
                                 "(heard -> meant), fix them when they appear: ") +
                  hints;
    }

    const QString style = leadingCharacters(learned.style.trimmed(), maxStyleLength);
    if (!style.isEmpty()) {
        result += QStringLiteral("\nFollow this user's writing style where it fits the text "
                                 "(style only, never add content):\n") +
                  style;
        // The app is named only together with a style, as the place that style is meant for.
        if (learned.appName && !learned.appName->isEmpty()) {
            result += QStringLiteral("\nThe text will be pasted into ") + *learned.appName +
                      QLatin1Char('.');
        }
    }
    return result;
}

} // namespace CleanupPrompt
