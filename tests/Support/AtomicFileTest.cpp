/*
 * Checks that writeFileAtomically leaves either the old or the new file whole, that moveFileAside
 * renames without overwriting, and that removeAbandonedWrites clears leftover temporary files.
 * Most contents come from version(n), which isWholeVersion can rebuild from the number in the
 * first line, so a torn file is recognised without knowing which write came last. The fault tests
 * pass a writer and that check on to WriteFaults. The kill test names the disabled Child case,
 * which writes in a loop until it is ended from outside.
 */
#include "Support/AtomicFile.h"
#include "support/TestSupport.h"
#include "support/WriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Version `n`: its number, then a body of one letter long enough to take
// several pages and several writes.
QByteArray version(int n)
{
    // Neighbouring versions differ in length and letter, so a new head on an old tail shows.
    // Version 9 has 20000 + 2 * 3000 = 26000 letters j; version 10 has 29000 letters k.
    const qsizetype length = 20000 + (n % 7) * 3000;
    return "version " + QByteArray::number(n) + '\n' + QByteArray(length, char('a' + n % 26));
}

// Rebuilds the version the first line names and compares every byte, so a file cut short or mixed
// from two versions fails. Empty input has no newline and fails too.
bool isWholeVersion(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    if (!bytes.startsWith("version ") || end < 0)
        return false;
    bool number = false;
    // The number starts after the 8 characters of "version ": in "version 12\n" the newline is at
    // 10, so mid(8, 2) gives "12".
    const int n = bytes.mid(8, end - 8).toInt(&number);
    return number && bytes == version(n);
}

// The path is captured by value, so the writer stays usable after the caller's string is gone.
WriteFaults::Writer writerOf(const QString &path)
{
    return [path](int n) { return writeFileAtomically(path, version(n)); };
}

TEST(AtomicFile, ReplacesTheFileWholeKeepingItsPermissionsAndLeavingNothingBeside)
{
    TestSupport::ScratchDir scratch;
    const QString path = scratch.file(QStringLiteral("plik.json"));
    ASSERT_EQ(writeFileAtomically(path, version(1)), std::nullopt);
    // Set between the two writes, so the second one has to carry the mode over from the file it
    // replaces.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_EQ(writeFileAtomically(path, version(2)), std::nullopt);
    EXPECT_EQ(TestSupport::readFile(path), version(2));
    struct stat info
    {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits that st_mode holds beside the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(WriteFaults::strayFiles(scratch.path(), {QStringLiteral("plik.json")}),
              QStringList());
}

TEST(AtomicFile, ALinkStaysALinkAndItsTargetIsReplaced)
{
    TestSupport::ScratchDir scratch;
    const QString target = scratch.file(QStringLiteral("real.json"));
    const QString link = scratch.file(QStringLiteral("link.json"));
    TestSupport::writeFile(target, "old");
    ASSERT_TRUE(QFile::link(target, link));
    // A plain rename onto link.json would put a file in place of the link and leave real.json with
    // its old content.
    ASSERT_EQ(writeFileAtomically(link, "new"), std::nullopt);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TestSupport::readFile(target), "new");
}

TEST(AtomicFile, EveryFaultOfTheDiskKeepsTheOldFileAndReachesTheCaller)
{
    WriteFaults::SmallDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    WriteFaults::expectEveryFaultKeepsTheFile(disk, QStringLiteral("plik.json"),
                                              writerOf(disk.file(QStringLiteral("plik.json"))),
                                              isWholeVersion);
}

TEST(AtomicFile, AWriteCutOffAtAnyByteKeepsTheOldFile)
{
    TestSupport::ScratchDir scratch;
    const QString path = scratch.file(QStringLiteral("plik.json"));
    WriteFaults::expectCutOffWritesKeepTheFile(path, 20000, writerOf(path), isWholeVersion);
}

TEST(AtomicFile, UnusableTargetsAreRefusedWithTheirReason)
{
    TestSupport::ScratchDir scratch;
    TestSupport::writeFile(scratch.file(QStringLiteral("plik")), "x");
    struct Case
    {
        const char *name;
        QString path;
        const char *reason;
    };
    // The reason is one word looked for in the message, not its full text. In the third case the
    // parent is the regular file plik written above, so it cannot hold anything.
    const Case cases[] = {
        {"a folder in place", scratch.path(), "folder"},
        {"a missing folder", scratch.file(QStringLiteral("nie/ma/plik.json")), "beside"},
        {"a file as the folder", scratch.file(QStringLiteral("plik/plik.json")), "beside"},
        {"no name", QString(), "invalid"},
    };
    for (const Case &c : cases) {
        const std::optional<QString> error = writeFileAtomically(c.path, "x");
        // Stops here if a target was accepted, since the next check reads the error.
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_TRUE(error->contains(QLatin1String(c.reason)))
            << c.name << ": " << error->toStdString();
    }
}

TEST(AtomicFile, MovingAsideRenamesAndNeverReplaces)
{
    TestSupport::ScratchDir scratch;
    const QString path = scratch.file(QStringLiteral("a.json"));
    const QString aside = scratch.file(QStringLiteral("a.json.damaged"));
    TestSupport::writeFile(path, "first");
    struct stat before
    {};
    // A rename keeps the inode number, while a copy made beside the original must get another.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_EQ(moveFileAside(path, aside), std::nullopt);
    struct stat after
    {};
    ASSERT_EQ(::stat(QFile::encodeName(aside).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "moved, never copied";

    // The first move left this name free. Now both names are taken, and a plain rename would
    // silently replace the file set aside.
    TestSupport::writeFile(path, "second");
    EXPECT_NE(moveFileAside(path, aside), std::nullopt);
    EXPECT_EQ(TestSupport::readFile(aside), "first");
    EXPECT_EQ(TestSupport::readFile(path), "second");

    // The file has to go first, because mkdir fails on a name in use. A folder is moved aside like
    // a file.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_EQ(moveFileAside(path, scratch.file(QStringLiteral("folder.aside"))), std::nullopt);
    EXPECT_TRUE(QFileInfo(scratch.file(QStringLiteral("folder.aside"))).isDir());
}

// Writes the file given by the parent over and over until it is killed.
TEST(Child, DISABLED_WritesOverAndOver)
{
    // With the variable unset the path is empty, the first write is refused and the assertion ends
    // the loop.
    const QString path = qEnvironmentVariable("VELMORA_TEST_WRITE_PATH");
    for (int n = 1;; ++n) {
        ASSERT_EQ(writeFileAtomically(path, version(n)), std::nullopt);
        std::printf("wrote %d\n", n);
        // Output to a pipe is buffered, and a killed process would lose the lines not yet flushed.
        std::fflush(stdout);
    }
}

TEST(AtomicFile, AWriterKilledAnywhereLeavesTheOldOrTheNewFileWhole)
{
    TestSupport::ScratchDir scratch;
    const QString path = scratch.file(QStringLiteral("plik.json"));
    // The case is named without its DISABLED_ prefix.
    WriteFaults::expectKilledWritesLeaveAWholeFile(QStringLiteral("WritesOverAndOver"), path,
                                                   isWholeVersion);
    // What the killed writes left beside goes at the next start; the file stays.
    removeAbandonedWrites(scratch.path(), std::chrono::seconds(0));
    // Hidden is needed for the check to see leftovers, whose names begin with a dot.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("plik.json")});
    EXPECT_TRUE(isWholeVersion(TestSupport::readFile(path)));
}

// Only our own new files, old enough that no write is still under way.
TEST(AtomicFile, AbandonedWritesAreRemovedAndNothingElse)
{
    struct Row
    {
        const char *name;
        enum { file, folder, link } kind;
        // Whether the times are set far back; otherwise the entry is as new as the test run.
        bool old;
        bool removed;
    };
    // Only the first two rows go. The third has a fitting name but is too new. The names after it
    // each miss the pattern in one way: no dot in front, no suffix, capitals, a further ending, a
    // suffix of 14 characters, or nothing between the dot and ".tmp-". The last two fit by name
    // but are a folder and a link.
    const Row rows[] = {
        {".settings.json.tmp-3k9zq1", Row::file, true, true},
        {".dictionary.json.tmp-0", Row::file, true, true},
        {".settings.json.tmp-3k9zq2", Row::file, false, false},
        {"settings.json", Row::file, true, false},
        {".settings.json.tmp-", Row::file, true, false},
        {".settings.json.tmp-ABC", Row::file, true, false},
        {".settings.json.tmp-3k9zq1.json", Row::file, true, false},
        {".settings.json.tmp-12345678901234", Row::file, true, false},
        {"settings.json.tmp-3k9zq1", Row::file, true, false},
        {"..tmp-1", Row::file, true, false},
        {".folder.tmp-1", Row::folder, true, false},
        {".link.tmp-1", Row::link, true, false},
    };
    TestSupport::ScratchDir scratch;
    const timespec longAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    for (const Row &row : rows) {
        const QByteArray path = QFile::encodeName(scratch.file(QString::fromUtf8(row.name)));
        if (row.kind == Row::folder) {
            ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
        } else if (row.kind == Row::link) {
            ASSERT_EQ(::symlink("settings.json", path.constData()), 0);
        } else {
            TestSupport::writeFile(QString::fromUtf8(path), "x");
        }
        if (row.old) {
            // Without the flag the call would follow the link and change the times of
            // settings.json instead.
            ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), longAgo, AT_SYMLINK_NOFOLLOW), 0);
        }
    }
    // The one-minute limit spares the row written just now; the result counts the files removed.
    EXPECT_EQ(removeAbandonedWrites(scratch.path(), std::chrono::minutes(1)), 2);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QFileInfo info(scratch.file(QString::fromUtf8(row.name)));
        // exists() follows a link to its target, so isSymLink() is asked too and the link counts
        // by itself.
        EXPECT_EQ(info.exists() || info.isSymLink(), !row.removed);
    }
    EXPECT_EQ(
        removeAbandonedWrites(scratch.file(QStringLiteral("missing")), std::chrono::seconds(0)), 0);
}

} // namespace
