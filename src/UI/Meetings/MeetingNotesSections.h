#pragma once

#include "Meetings/AI/MeetingNotesDocument.h"
#include "UI/Meetings/InlineTextLabel.h"

#include <QSet>
#include <QWidget>

#include <functional>

// A parsed notes document: headings with a symbol chosen from their words,
// bullets, tasks with a check button and paragraphs, each line with its
// inline emphasis and its play stamps. The flipped check marks belong to
// the host; without `onToggle` a press changes nothing.
class MeetingNotesSections : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        MeetingNotesDocument document;
        QSet<int> toggledTasks;
        std::function<void(QSet<int>)> onToggle;
        std::function<void(double)> onPlay;
        InlineTextLabel::Opener openLink;
    };

    explicit MeetingNotesSections(Inputs inputs, QWidget *parent = nullptr);

    // The heading's symbol: folded, the whole title against the table.
    static QString symbol(const QString &title);
    // Stored done, inverted when flipped.
    static bool isDone(const MeetingNotesDocument::Item &item, const QSet<int> &toggled);

private:
    QWidget *row(const MeetingNotesDocument::Item &item);
    QWidget *marker(const MeetingNotesDocument::Item &item, bool done);
    QWidget *stamps(const QList<double> &citations);

    Inputs m_inputs;
};
