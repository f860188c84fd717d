#pragma once

#include "Data/MeetingRecord.h"

#include <QObject>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

class Database;

// The user's own notes of the meeting the detail view shows, saved into the
// meeting's record a short while after the last edit. One draft serves
// several meetings in turn and never loses the edits of the one it leaves;
// a write the store refused stays unsaved and is written again by flush(),
// a switch of meeting or the next edit. Main thread only.
class MeetingNotesDraft : public QObject
{
    Q_OBJECT
public:
    MeetingNotesDraft(std::shared_ptr<Database> database, std::chrono::milliseconds saveDelay,
                      QObject *parent = nullptr);

    const std::optional<QUuid> &meetingID() const { return m_meetingID; }
    const QString &text() const { return m_text; }
    const QList<MeetingNoteLine> &lines() const { return m_lines; }
    qint64 revision() const { return m_revision; }
    qint64 savedRevision() const { return m_savedRevision; }
    bool hasUnsavedEdits() const { return m_revision != m_savedRevision; }

    // Each time the view loads a meeting, also the same one again.
    void show(const MeetingRecord &meeting);
    // The editor's new full text; `at` is the meeting time in seconds.
    void edit(const QString &text, double at);
    // Saves unsaved edits now (the view goes away).
    void flush();

Q_SIGNALS:
    void meetingIDChanged();
    void textChanged();
    void linesChanged();

private:
    struct PendingSave
    {
        bool cancelled = false;
    };

    void scheduleSave(std::chrono::milliseconds after);
    // `written`: the store holds the text now, or the meeting is gone.
    void didSave(qint64 revision, const QUuid &meetingID, bool written);
    void setText(const QString &text);
    void setLines(const QList<MeetingNoteLine> &lines);

    const std::shared_ptr<Database> m_database;
    const std::chrono::milliseconds m_saveDelay;
    std::optional<QUuid> m_meetingID;
    QString m_text;
    QList<MeetingNoteLine> m_lines;
    qint64 m_revision = 0;
    qint64 m_savedRevision = 0;
    std::shared_ptr<PendingSave> m_pendingSave;
};
