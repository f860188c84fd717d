#pragma once

#include "Data/MeetingSegmentRecord.h"

#include <QByteArray>

namespace Sql {
class Statement;
}

// The stored row of one transcript segment; it names its meeting by id only.
struct MeetingSegment
{
    QUuid id = QUuid::createUuid();
    QUuid meetingID = QUuid::createUuid();
    QString track = QStringLiteral("me");
    double start = 0;
    double end = 0;
    QString text;
    QByteArray wordsJSON;
    std::optional<QString> speaker;
    bool isEcho = false;
    std::optional<QString> originalText;

    static MeetingSegment make(const MeetingSegmentRecord &record);
    // Every field but id and meetingID; segments carry no change stamp.
    void apply(const MeetingSegmentRecord &record);
    MeetingSegmentRecord record() const;

    // All 10 columns in declaration order, from column 0.
    static MeetingSegment read(const Sql::Statement &row);
    // Columns id, meetingID, track, start, end, text, speaker and isEcho:
    // a segment as a hit line shows it, without its words.
    static MeetingSegmentRecord readShown(const Sql::Statement &row);
    // Every column in declaration order as parameters 1 to 10.
    void bind(Sql::Statement &statement) const;
};

// Start ascending, the me track first at equal starts; stable otherwise.
void sortIntoSegmentOrder(QList<MeetingSegmentRecord> &segments);
