/*
 * Checks which recordings the age limit and the orphan sweeps delete, which rows lose their audio
 * name and what happens when the store fails. Each test puts small files in a scratch folder and
 * rows in the database, runs Retention to completion with QCoro::waitFor, then looks at files,
 * rows and log messages. File ages are injected: file notes a date in ages and age() hands
 * Retention a function that looks it up. The last test leaves that function out and uses the real
 * file dates.
 */
#include "DatabaseFixture.h"
#include "support/LogCapture.h"

#include "Data/Retention.h"
#include "support/Await.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QHash>

namespace {

class RetentionTest : public DatabaseTest
{
protected:
    // The folder has to exist before a test writes into it; the base class has already set up the
    // scratch directory by now.
    RetentionTest() { QDir().mkpath(folder()); }

    QString folder() const { return scratch.file(QStringLiteral("Recordings")); }
    QString path(const QString &name) const { return QDir(folder()).filePath(name); }

    // A file of the folder with a given age in days (by the injected age).
    void file(const QString &name, double daysOld)
    {
        // The content is only a placeholder, as these tests judge files by name and age.
        TestSupport::writeFile(path(name), "RIFF");
        // The file on disk is brand new, so its age lives only in this map. The fraction of a day
        // becomes whole seconds: 6.9 days are 596160.
        ages.insert(QDir::cleanPath(path(name)), clock.now().addSecs(qint64(-daysOld * 86400)));
    }
    void dictation(int n, double daysOld, const QString &fileName)
    {
        DictationRecord record;
        record.id = fixedID(n);
        record.createdAt = clock.now().addSecs(qint64(-daysOld * 86400));
        record.text = QStringLiteral("tekst");
        // The name is stored as given, with no need for such a file, so tests can plant missing
        // files and odd paths.
        record.audioFileName = fileName;
        TestAwait::run(database->save(record));
    }
    std::optional<QString> storedName(int n)
    {
        // The row must exist, because the record is dereferenced unchecked. An empty result
        // therefore means that the row is there but names no audio.
        return TestAwait::run(database->record(fixedID(n)))->audioFileName;
    }
    Retention::FileAge age() const
    {
        // The function reads ages through this, so it must not outlive the fixture. Paths are
        // cleaned on both sides so that different spellings meet, and a path without an entry has
        // no age.
        return [this](const QString &p) -> std::optional<QDateTime> {
            const auto found = ages.constFind(QDir::cleanPath(p));
            if (found == ages.constEnd()) {
                return std::nullopt;
            }
            return *found;
        };
    }
    // Removes the table behind the store's back, so its later queries for dictations fail.
    void breakStore() { peek()->execute("DROP TABLE dictations"); }

    QHash<QString, QDateTime> ages;
};

TEST_F(RetentionTest, DeletesOldRecordingsAndKeepsNewerOnesAndOtherFiles)
{
    dictation(1, 8, QStringLiteral("old.wav"));
    dictation(2, 1, QStringLiteral("fresh.wav"));
    // This row names a file that is not on disk: the name must be cleared all the same.
    dictation(3, 8, QStringLiteral("missing.wav"));
    file(QStringLiteral("old.wav"), 8);
    file(QStringLiteral("fresh.wav"), 1);
    file(QStringLiteral("stray.wav"), 8);
    file(QStringLiteral("LOUD.WAV"), 8);
    // Just under the limit of 7 days, so it has to stay.
    file(QStringLiteral("young.wav"), 6.9);
    file(QStringLiteral("memo.m4a"), 30);
    file(QStringLiteral("cue.caf"), 30);
    // A directory that is old enough and named like a recording must survive.
    QDir().mkpath(path(QStringLiteral("folder.wav")));
    ages.insert(QDir::cleanPath(path(QStringLiteral("folder.wav"))), clock.now().addDays(-30));
    const LogCapture log;

    QCoro::waitFor(Retention::run(7, *database, clock.now(), folder(), age()));

    const struct
    {
        const char *name;
        bool kept;
    } files[] = {{"old.wav", false},  {"stray.wav", false}, {"LOUD.WAV", false},
                 {"fresh.wav", true}, {"young.wav", true},  {"memo.m4a", true},
                 {"cue.caf", true},   {"folder.wav", true}};
    for (const auto &f : files) {
        EXPECT_EQ(QFileInfo::exists(path(QString::fromUtf8(f.name))), f.kept) << f.name;
    }
    EXPECT_EQ(storedName(1), std::nullopt);
    EXPECT_EQ(storedName(2), QStringLiteral("fresh.wav"));
    EXPECT_EQ(storedName(3), std::nullopt);
    // The three are old.wav, stray.wav and LOUD.WAV. The row of missing.wav is cleared too, but no
    // file was removed for it, so it does not count.
    EXPECT_EQ(
        LogCapture::count(QStringLiteral("Retention: removed 3 recordings older than 7 days")), 1);
    // A file that was already gone is not reported as a failed removal.
    EXPECT_EQ(LogCapture::count(QStringLiteral("could not remove")), 0);
}

TEST_F(RetentionTest, NoDaysTouchNothing)
{
    dictation(1, 400, QStringLiteral("old.wav"));
    file(QStringLiteral("old.wav"), 400);
    // Zero and negative limits switch the cleanup off. Taken literally, 0 would make every
    // recording too old.
    for (const int days : {0, -3}) {
        QCoro::waitFor(Retention::run(days, *database, clock.now(), folder(), age()));
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("old.wav")))) << days;
        EXPECT_EQ(storedName(1), QStringLiteral("old.wav")) << days;
    }
}

TEST_F(RetentionTest, AHostileStoredNameDeletesNothingOutsideTheFolder)
{
    const QString outside = scratch.file(QStringLiteral("Velmora.store-keep.wav"));
    TestSupport::writeFile(outside, "precious");
    // A climb out of the folder, an absolute path, the parent folder and an empty name. All four
    // rows are old enough to have their files deleted.
    const QString names[] = {QStringLiteral("../Velmora.store-keep.wav"), outside,
                             QStringLiteral(".."), QStringLiteral("")};
    for (int n = 0; n < 4; ++n) {
        dictation(n + 1, 30, names[n]);
    }
    const LogCapture log;

    QCoro::waitFor(Retention::run(7, *database, clock.now(), folder(), age()));
    EXPECT_TRUE(QFileInfo::exists(outside));
    // The database file itself and the recordings folder must survive as well.
    EXPECT_TRUE(QFileInfo::exists(storePath()));
    EXPECT_TRUE(QFileInfo::exists(folder()));
    EXPECT_EQ(LogCapture::count(QStringLiteral("not a bare name")), 4);

    const struct
    {
        const char *name;
        bool bare;
    } cases[] = {{"a.wav", true}, {"..a.wav", true}, {"a/b.wav", false}, {"/etc/x", false},
                 {"..", false},   {".", false},      {"", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(Retention::isBareFileName(QString::fromUtf8(c.name)), c.bare) << c.name;
    }
}

TEST_F(RetentionTest, AStoreFailureStillRemovesDatedFilesButStopsTheSweep)
{
    file(QStringLiteral("stray.wav"), 8);
    // One day old and so within the limit: it is still there for the sweep to consider.
    file(QStringLiteral("orphan.wav"), 1);
    breakStore();
    const LogCapture log;

    QCoro::waitFor(Retention::run(7, *database, clock.now(), folder(), age()));
    // Old files are found by date in the folder, which needs no table, so they go even though the
    // rows cannot be cleared.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("stray.wav"))));
    EXPECT_EQ(LogCapture::count(QStringLiteral("Retention: clearing audio rows failed")), 1);

    // Without the rows the sweep cannot tell an orphan from a recording in use, so it must remove
    // nothing and return 0.
    EXPECT_EQ(QCoro::waitFor(Retention::sweepOrphans(*database, clock.now(), folder(), age())), 0);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("orphan.wav"))));
    EXPECT_EQ(LogCapture::count(QStringLiteral("Orphan sweep skipped")), 1);
}

TEST_F(RetentionTest, OrphanSweepRemovesOnlyOldUnreferencedWavFiles)
{
    dictation(1, 30, QStringLiteral("named.wav"));
    file(QStringLiteral("named.wav"), 30);
    // These two sit on either side of the grace period: 300 seconds is too young to sweep and 660
    // is old enough.
    file(QStringLiteral("five-minutes.wav"), 5.0 / 1440);
    file(QStringLiteral("eleven-minutes.wav"), 11.0 / 1440);
    file(QStringLiteral("old.WAV"), 3);
    file(QStringLiteral("old.caf"), 3);
    const LogCapture log;

    EXPECT_EQ(QCoro::waitFor(Retention::sweepOrphans(*database, clock.now(), folder(), age())), 2);
    const struct
    {
        const char *name;
        bool kept;
    } files[] = {{"named.wav", true},
                 {"five-minutes.wav", true},
                 {"eleven-minutes.wav", false},
                 {"old.WAV", false},
                 {"old.caf", true}};
    for (const auto &f : files) {
        EXPECT_EQ(QFileInfo::exists(path(QString::fromUtf8(f.name))), f.kept) << f.name;
    }
    EXPECT_EQ(LogCapture::count(QStringLiteral("Removed 2 recordings without a history row")), 1);

    // Notes are judged against the notes.
    NoteRecord note;
    note.id = fixedID(9);
    note.createdAt = clock.now();
    note.updatedAt = clock.now();
    note.body = QStringLiteral("notatka");
    note.audioFileName = QStringLiteral("named.wav");
    TestAwait::run(database->createNote(note));
    // A day old and named by no note, so it is the one file this sweep removes. named.wav is now
    // held by the note, and five-minutes.wav is still too young.
    file(QStringLiteral("voice.wav"), 1);
    EXPECT_EQ(QCoro::waitFor(Retention::sweepNoteOrphans(*database, clock.now(), folder(), age())),
              1);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("named.wav"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("voice.wav"))));
}

TEST_F(RetentionTest, TheFilesOwnDatesDecideWithoutAnInjectedAge)
{
    TestSupport::writeFile(path(QStringLiteral("now.wav")), "RIFF");
    // Taken after the write, so the file is at least as old as the offsets added below. The test
    // moves the present forward instead of dating the file back.
    const QDateTime written = QDateTime::currentDateTimeUtc();

    EXPECT_EQ(QCoro::waitFor(Retention::sweepOrphans(*database, written.addSecs(300), folder())),
              0);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("now.wav"))));
    EXPECT_EQ(QCoro::waitFor(Retention::sweepOrphans(*database, written.addSecs(660), folder())),
              1);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("now.wav"))));

    TestSupport::writeFile(path(QStringLiteral("later.wav")), "RIFF");
    // Six and eight days lie on either side of the limit of 7.
    QCoro::waitFor(Retention::run(7, *database, written.addDays(6), folder()));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("later.wav"))));
    QCoro::waitFor(Retention::run(7, *database, written.addDays(8), folder()));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("later.wav"))));
}

} // namespace
