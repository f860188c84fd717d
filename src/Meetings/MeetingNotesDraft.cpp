/*
 * Holds the notes of one meeting as a draft and writes them to the database after a delay. Every
 * edit raises m_revision and schedules a save of a snapshot; when the write succeeds, didSave()
 * moves m_savedRevision up to the snapshot's revision. The two numbers differ while edits are
 * unsaved, which show() and flush() use to decide whether to write at once.
 */
#include "Meetings/MeetingNotesDraft.h"

#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Meetings/NoteLines.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"

#include <QPointer>

#include <qcoro/qcorotimer.h>

namespace {

// Writes the captured notes; false when the store refused them.
QCoro::Task<bool> writeNotes(std::shared_ptr<Database> database, QUuid meetingID, QString text,
                             QList<MeetingNoteLine> lines)
{
    try {
        auto writing = FutureResult::await(
            database->modifyMeeting(meetingID, [text, lines](MeetingRecord &meeting) {
                // Text and lines are set in one modification, so the record does not hold the
                // lines of another text.
                meeting.notes = text;
                meeting.noteLines = lines;
            }));
        co_await writing;
        co_return true;
    } catch (...) {
        qCCritical(Log::data(), "Meeting notes could not be saved: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
        // The failure becomes a result because the save runs detached: no caller is left to catch
        // an exception.
        co_return false;
    }
}

} // namespace

MeetingNotesDraft::MeetingNotesDraft(std::shared_ptr<Database> database,
                                     std::chrono::milliseconds saveDelay, QObject *parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_saveDelay(saveDelay)
{}

void MeetingNotesDraft::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void MeetingNotesDraft::setLines(const QList<MeetingNoteLine> &lines)
{
    if (lines == m_lines)
        return;
    m_lines = lines;
    Q_EMIT linesChanged();
}

void MeetingNotesDraft::show(const MeetingRecord &meeting)
{
    // A reload of the same meeting must not overwrite text still being typed, so the stored notes
    // are taken only when the draft has no unsaved edits.
    if (m_meetingID == meeting.id) {
        if (hasUnsavedEdits())
            return;
    } else {
        if (hasUnsavedEdits())
            scheduleSave(std::chrono::milliseconds(0));
        // The previous meeting's save runs on; the next edit must not cancel it.
        m_pendingSave.reset();
        // Revisions count per meeting. They start equal, so the text loaded below counts as saved.
        m_revision = 0;
        m_savedRevision = 0;
        m_meetingID = meeting.id;
        Q_EMIT meetingIDChanged();
    }
    setText(meeting.notes);
    setLines(meeting.noteLines);
}

void MeetingNotesDraft::edit(const QString &text, double at)
{
    if (!m_meetingID || text == m_text)
        return;
    setText(text);
    setLines(NoteLines::update(m_lines, text, at));
    ++m_revision;
    scheduleSave(m_saveDelay);
}

void MeetingNotesDraft::flush()
{
    if (hasUnsavedEdits())
        scheduleSave(std::chrono::milliseconds(0));
}

void MeetingNotesDraft::scheduleSave(std::chrono::milliseconds after)
{
    if (!m_meetingID)
        return;
    // Takes a snapshot, since the draft may be edited or show another meeting before the write
    // begins.
    const QUuid meetingID = *m_meetingID;
    const QString text = m_text;
    const QList<MeetingNoteLine> lines = m_lines;
    const qint64 revision = m_revision;
    // Only the newest delayed save writes. Three edits within the delay schedule revisions 1, 2
    // and 3; the first two wake up cancelled and return, and the third writes the whole text.
    if (m_pendingSave)
        m_pendingSave->cancelled = true;
    auto pending = std::make_shared<PendingSave>();
    m_pendingSave = pending;

    // The lambda captures nothing on purpose: the closure is gone once this statement ends, while
    // parameters are copied into the coroutine and live as long as it does.
    auto saving = [](QPointer<MeetingNotesDraft> self, std::shared_ptr<Database> database,
                     std::shared_ptr<PendingSave> pending, std::chrono::milliseconds after,
                     QUuid meetingID, QString text, QList<MeetingNoteLine> lines,
                     qint64 revision) -> QCoro::Task<void> {
        // With no delay the write starts inside the call to scheduleSave(), without looking at the
        // cancel flag.
        if (after.count() > 0) {
            auto sleeping = QCoro::sleepFor(after);
            co_await sleeping;
            if (pending->cancelled)
                co_return;
        }
        auto writing = writeNotes(database, meetingID, text, lines);
        const bool written = co_await writing;
        // The draft may be destroyed during the write; the shared database pointer lets the write
        // finish regardless.
        if (self)
            self->didSave(revision, meetingID, written);
    }(this, m_database, pending, after, meetingID, text, lines, revision);
    // Dropping the task does not stop the coroutine, which runs on by itself.
    Q_UNUSED(saving);
}

void MeetingNotesDraft::didSave(qint64 revision, const QUuid &meetingID, bool written)
{
    // A refused write leaves its revision unsaved, so the text is written again.
    if (!written || m_meetingID != meetingID)
        return;
    // Saves can end out of order: if revision 4 is reported before 3, the saved revision stays at
    // 4.
    m_savedRevision = std::max(m_savedRevision, revision);
}
