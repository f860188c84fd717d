#pragma once

#include <QList>
#include <QString>

#include <optional>

// AI notes (Markdown) as the meeting views show them: sections of bullets,
// tasks and paragraphs, each line with its "[m:ss]" citations taken out.
// A pure value.
struct MeetingNotesDocument
{
    struct Line
    {
        QString text;
        // Seconds, in the order of the line; a repeated time twice.
        QList<double> citations;
        bool operator==(const Line &) const = default;
    };

    struct Item
    {
        enum class Kind { bullet, task, paragraph };
        Kind kind = Kind::paragraph;
        Line line;
        // Tasks only: counted over the whole document from 0, and ticked.
        int index = 0;
        bool done = false;

        static Item bullet(Line line) { return {Kind::bullet, std::move(line), 0, false}; }
        static Item task(int index, Line line, bool done)
        {
            return {Kind::task, std::move(line), index, done};
        }
        static Item paragraph(Line line) { return {Kind::paragraph, std::move(line), 0, false}; }
        bool operator==(const Item &) const = default;
    };

    struct Section
    {
        // None for the lines before the first heading.
        std::optional<QString> title;
        QList<Item> items;
        bool operator==(const Section &) const = default;
    };

    MeetingNotesDocument() = default;
    // Never fails; blank text gives no sections.
    explicit MeetingNotesDocument(const QString &markdown);

    QList<Section> sections;
    bool operator==(const MeetingNotesDocument &) const = default;
};
