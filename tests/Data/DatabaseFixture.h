/*
 * Supplies the shared base for the store tests: a database on a fresh file, with a clock that
 * tests move by hand and a search index that records what it is told. Writes go through database,
 * which reports them to index and takes its time from clock. Tests then drain the recorded calls
 * with take(), or use peek() to look at the rows directly. Both helpers lock, because the database
 * does its work off the main thread.
 */
#pragma once

#include "Data/Database.h"
#include "Data/Store.h"
#include "support/TestSupport.h"

#include <QFuture>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <variant>

// A search index that only remembers what it was told, in order.
class RecordingIndex : public MeetingIndexing
{
public:
    // These structs hold copies of the arguments, one struct per kind of call, so a test can still
    // compare them after the originals have changed.
    struct IndexMeeting
    {
        MeetingRecord meeting;
        QList<MeetingSegmentRecord> segments;
    };
    struct IndexNote
    {
        NoteRecord note;
    };
    struct IndexSegments
    {
        QList<MeetingSegmentRecord> segments;
    };
    struct IndexTitleNotes
    {
        MeetingRecord meeting;
    };
    struct RemoveMeeting
    {
        QUuid id;
    };
    struct RemoveNote
    {
        QUuid id;
    };
    using Call = std::variant<IndexMeeting, IndexNote, IndexSegments, IndexTitleNotes,
                              RemoveMeeting, RemoveNote>;

    void indexMeeting(const MeetingRecord &meeting,
                      const QList<MeetingSegmentRecord> &segments) override
    {
        add(IndexMeeting{meeting, segments});
    }
    void indexNote(const NoteRecord &note) override { add(IndexNote{note}); }
    void indexSegments(const QList<MeetingSegmentRecord> &segments) override
    {
        add(IndexSegments{segments});
    }
    void indexTitleNotes(const MeetingRecord &meeting) override { add(IndexTitleNotes{meeting}); }
    void removeMeeting(const QUuid &id) override { add(RemoveMeeting{id}); }
    void removeNote(const QUuid &id) override { add(RemoveNote{id}); }
    // Replaced texts are gathered apart from the other calls, so take() does not show them;
    // takeReplaced() does.
    void replacing(const ReplacedTexts &texts) override
    {
        std::lock_guard guard(m_lock);
        for (auto it = texts.texts.cbegin(); it != texts.texts.cend(); ++it) {
            m_replaced.texts.insert(it.key(), it.value());
        }
    }
    // Every replaced text handed over since the last call.
    ReplacedTexts takeReplaced()
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_replaced, {});
    }

    // Hands over the calls and leaves the list empty, so a test can drain it after its setup and
    // then see just what the next step caused.
    QList<Call> take()
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_calls, {});
    }

private:
    void add(Call call)
    {
        std::lock_guard guard(m_lock);
        m_calls.append(std::move(call));
    }

    std::mutex m_lock;
    QList<Call> m_calls;
    ReplacedTexts m_replaced;
};

// A clock that stands still until moved.
class ManualClock
{
public:
    QDateTime now() const
    {
        // The database asks for the time from its own thread while a test may be moving the clock,
        // hence the lock and the mutable mutex.
        std::lock_guard guard(m_lock);
        return m_now;
    }
    void advance(int seconds)
    {
        std::lock_guard guard(m_lock);
        m_now = m_now.addSecs(seconds);
    }

private:
    mutable std::mutex m_lock;
    QDateTime m_now = QDateTime(QDate(2025, 3, 4), QTime(9, 0), Qt::UTC);
};

// A fresh store file in a scratch folder, with a recording index.
class DatabaseTest : public ::testing::Test
{
protected:
    DatabaseTest() { open(); }

    QString storePath() const { return scratch.file(QStringLiteral("Velmora.store")); }

    void open()
    {
        // The old database must be closed first: assigning alone would open the new one while the
        // old still held the file.
        database.reset();
        database = std::make_unique<Database>(Store::openContainer(storePath()), index,
                                              [this] { return clock.now(); });
    }

    // A second connection to the same file, for looking underneath the actor.
    std::unique_ptr<Sql::Connection> peek()
    {
        // Opened for writing as well, since some tests plant values that the normal interface
        // would not store.
        return std::make_unique<Sql::Connection>(storePath(), Sql::Connection::Mode::readWrite);
    }
    qint64 countRows(const char *sql) { return peek()->queryInteger(sql); }

    // Days fall in March 2025, the month the clock starts in; at(4, 9) equals its starting time.
    static QDateTime at(int day, int hour = 12, int minute = 0)
    {
        return QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::UTC);
    }

    // Members are destroyed in reverse order, so database, which uses the clock and the file, must
    // stay last.
    TestSupport::ScratchDir scratch;
    ManualClock clock;
    std::shared_ptr<RecordingIndex> index = std::make_shared<RecordingIndex>();
    std::unique_ptr<Database> database;
};

// Writes n in decimal, padded to twelve digits: 3 gives 00000000-0000-4000-8000-000000000003. The
// text therefore sorts in the order of n, which the paging and export tests rely on.
inline QUuid fixedID(int n)
{
    return QUuid::fromString(
        QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}
