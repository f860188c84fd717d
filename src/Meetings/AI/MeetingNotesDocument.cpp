/*
 * Reads Markdown notes line by line into sections, keeping only the structure the views need. Each
 * line is trimmed and sorted into heading, list item or paragraph; item texts pass through
 * MeetingCitations::split, which separates the cited seconds from the words. The open title and
 * its items are held in locals and added to sections when the next heading or the end of the text
 * is reached.
 */
#include "Meetings/AI/MeetingNotesDocument.h"

#include "Data/MeetingSearch.h"
#include "Meetings/AI/MeetingCitations.h"

#include <QRegularExpression>

namespace {

bool isTabOrSeparatorSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(QStringView text, bool colons = false)
{
    const auto drop = [colons](QChar c) {
        // Colons are dropped for headings only, so "## Zadania:" and "## Zadania" give the same
        // title.
        return isTabOrSeparatorSpace(c) || (colons && c == QLatin1Char(':'));
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && drop(text.at(begin))) {
        ++begin;
    }
    while (end > begin && drop(text.at(end - 1))) {
        --end;
    }
    return text.sliced(begin, end - begin).toString();
}

struct Checkbox
{
    QString text;
    bool done = false;
};

std::optional<Checkbox> checkbox(const QString &rest)
{
    // Lower case is used just for the test, so "[X] " counts as ticked too; the text itself is cut
    // from the original.
    const QString lower = rest.toLower();
    const bool open = lower.startsWith(QStringLiteral("[ ] "));
    const bool done = lower.startsWith(QStringLiteral("[x] "));
    if (!open && !done) {
        return std::nullopt;
    }
    const QString text = trimmedBlanks(QStringView(rest).sliced(4));
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return Checkbox{text, done};
}

} // namespace

MeetingNotesDocument::MeetingNotesDocument(const QString &markdown)
{
    static const QRegularExpression lineBreak(
        QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\f\\x{85}\\x{2028}\\x{2029}]"));
    std::optional<QString> title;
    QList<Item> items;
    int tasks = 0;
    bool isTaskSection = false;
    const auto close = [&] {
        // A heading without lines still becomes a section, while text that opens with a heading
        // gets no empty untitled section before it.
        if (title || !items.isEmpty()) {
            sections.append({title, items});
        }
    };
    for (const QString &raw : markdown.split(lineBreak, Qt::SkipEmptyParts)) {
        const QString t = trimmedBlanks(raw);
        if (t.isEmpty()) {
            continue;
        }
        if (t.startsWith(QLatin1Char('#'))) {
            qsizetype marks = 0;
            while (marks < t.size() && t.at(marks) == QLatin1Char('#')) {
                ++marks;
            }
            const QString heading = trimmedBlanks(QStringView(t).sliced(marks), true);
            // A line of nothing but marks is ignored, and the current section goes on.
            if (heading.isEmpty()) {
                continue;
            }
            // The old section must be closed before the title and items are replaced, or its lines
            // would be lost.
            close();
            title = heading;
            items.clear();
            // In this section, list items without a checkbox become open tasks instead of bullets.
            isTaskSection = MeetingSearch::fold(heading) == QStringLiteral("zadania");
            continue;
        }
        if (t.startsWith(QStringLiteral("- ")) || t.startsWith(QStringLiteral("* "))) {
            const QString rest = trimmedBlanks(QStringView(t).sliced(2));
            if (rest.isEmpty()) {
                items.append(Item::paragraph(MeetingCitations::split(t)));
            } else if (const std::optional<Checkbox> box = checkbox(rest)) {
                // The checkbox is tested before the section kind, so a ticked item stays ticked in
                // the task section. The counter is not reset at headings: two tasks in one section
                // and one in the next get 0, 1 and 2.
                items.append(Item::task(tasks++, MeetingCitations::split(box->text), box->done));
            } else if (isTaskSection) {
                items.append(Item::task(tasks++, MeetingCitations::split(rest), false));
            } else {
                items.append(Item::bullet(MeetingCitations::split(rest)));
            }
            continue;
        }
        // Anything else lands here, numbered list lines such as "1. Plan" included, with the
        // number kept in the text.
        items.append(Item::paragraph(MeetingCitations::split(t)));
    }
    // No heading follows the last section, so it has to be closed here.
    close();
}
