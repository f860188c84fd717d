/*
 * Builds meeting and segment records for tests and reads single columns back with its own SQL, so
 * a test can check stored values directly.
 */
#pragma once

#include "DatabaseFixture.h"

// Meetings and segments in a fresh store, and a look at their stored rows.
class MeetingFixture : public DatabaseTest
{
protected:
    MeetingRecord meeting(const QString &title, QDateTime createdAt)
    {
        MeetingRecord m;
        m.title = title;
        m.createdAt = createdAt;
        return m;
    }
    MeetingSegmentRecord segment(const QUuid &meetingID, const QString &text, double start,
                                 MeetingTrack track = MeetingTrack::me)
    {
        MeetingSegmentRecord s;
        s.meetingID = meetingID;
        s.text = text;
        s.start = start;
        // Every segment lasts one second: a start of 3 gives an end of 4.
        s.end = start + 1;
        s.track = track;
        return s;
    }
    QString searchText(const QUuid &id)
    {
        auto raw = peek();
        Sql::Statement select(*raw, "SELECT searchText FROM meetings WHERE id = ?1");
        select.bind(1, id);
        // The marker keeps a missing row apart from a row whose search text is empty.
        return select.step() ? select.text(0) : QStringLiteral("<none>");
    }
    qint64 updatedAt(const QUuid &id)
    {
        // Declared before the statement, so the connection outlives it.
        auto raw = peek();
        Sql::Statement select(*raw, "SELECT updatedAt FROM meetings WHERE id = ?1");
        select.bind(1, id);
        // Returns -1 when no meeting has this id.
        return select.step() ? select.integer(0) : -1;
    }
    static QList<QString> texts(const QList<MeetingSegmentRecord> &segments)
    {
        QList<QString> result;
        for (const auto &s : segments) {
            result.append(s.text);
        }
        return result;
    }
};
