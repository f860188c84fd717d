#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Data/NoteRecord.h"
#include "Support/Clock/LocalTimeZone.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

// One meeting chosen for a library prompt.
struct LibraryAskSource
{
    MeetingRecord meeting;
    QList<QList<MeetingSegmentRecord>> excerpts;
    bool includesUserNotes = false;
    bool operator==(const LibraryAskSource &) const = default;
};

// What a library question is answered from.
struct LibraryAskContext
{
    QList<LibraryAskSource> meetings; // S1, S2, ...
    bool notesOnly = false;
    bool byDate = false;
    QList<NoteRecord> notes; // N1, N2, ...
};

// The one user message of a library question.
namespace LibraryAskPrompt {

QString user(const LibraryAskContext &context, const QString &question, const QDateTime &now,
             const QTimeZone &timeZone = localTimeZone());

} // namespace LibraryAskPrompt
