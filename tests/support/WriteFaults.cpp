/*
 * Provokes failing disk writes and checks what each failure leaves behind. One route abuses a
 * small tmpfs (filled, out of inodes, read-only, a folder in the way), one lowers this process's
 * file size limit, one kills a child process in the middle of its writing. The first two begin
 * with a good write, then compare bytes and folder listing around each fault and write again
 * afterwards, with a version number that rises on every call. The fillers share one hidden
 * subfolder, which the search for stray files skips. A SmallDisk has to be mounted before it is
 * filled or remounted.
 */
#include "support/WriteFaults.h"

#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace WriteFaults {

namespace {

// Where the fillers live, out of the writers' way.
const QString fillFolder = QStringLiteral(".fill");

// Folds the states of a path into one value, so a single comparison covers contents, absence and a
// folder in the way. The folder test comes first because QFile cannot open a folder, which would
// then read as "<missing>", as does a file that exists but cannot be opened.
QByteArray readOrMissing(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isDir())
        return QByteArrayLiteral("<folder>");
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

// The file size limit of this process, lifted again with the object.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // The default action of SIGXFSZ ends the process. With the signal ignored, a write past
        // the limit fails with EFBIG instead, an error the writer can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // The soft limit alone goes down: without privileges a lowered hard limit cannot be raised
        // again, and the destructor could not restore it.
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes up before the old handler returns, so the default action is never back while
    // the small limit still holds.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

// When the folder or the mount cannot be made, m_mounted stays false and the object remains usable
// just for asking isMounted().
SmallDisk::SmallDisk(qint64 bytes)
    : m_path(QDir::tempPath() + QStringLiteral("/velmora-small-disk-") +
             QString::number(QRandomGenerator::global()->generate64(), 36))
{
    if (!QDir().mkpath(m_path))
        return;
    // The small inode count keeps takeAllInodes() short: 64 empty files at the very most.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",nr_inodes=64,mode=0755";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0,
                        options.constData()) == 0;
    // Made while there is still an inode for it; fill() and takeAllInodes() both create their
    // files inside.
    if (m_mounted)
        QDir(m_path).mkdir(fillFolder);
}

SmallDisk::~SmallDisk()
{
    // A lazy unmount detaches the disk even while a file on it is open, where a plain one would
    // fail with EBUSY. The mount point is then an empty folder that rmdir can remove.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    QDir().rmdir(m_path);
}

void SmallDisk::fill(qint64 leave)
{
    struct statvfs info
    {};
    ASSERT_EQ(::statvfs(QFile::encodeName(m_path).constData(), &info), 0);
    const qint64 page = qint64(info.f_frsize);
    const qint64 free = qint64(info.f_bavail) * page;
    // Rounds down to whole pages, so at least `leave` bytes stay free. With 4096-byte pages and
    // 409600 bytes free, leave = 5000 takes 98 pages (401408) and 8192 remain. A `leave` above the
    // free space takes nothing.
    const qint64 take = std::max<qint64>(0, (free - leave) / page * page);
    QFile filler(m_path + QLatin1Char('/') + fillFolder + QStringLiteral("/space"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray chunk(int(page), 'f');
    for (qint64 done = 0; done < take; done += page)
        ASSERT_EQ(filler.write(chunk), page);
    // QFile buffers, so without the flush a full disk could show up as late as the close, where no
    // assertion sees it.
    ASSERT_TRUE(filler.flush());
}

void SmallDisk::takeAllInodes()
{
    const QString folder = m_path + QLatin1Char('/') + fillFolder + QLatin1Char('/');
    for (;;) {
        // The counter is the file name and O_EXCL refuses an existing one, so each success uses up
        // a new inode. The files stay empty and take no data pages.
        const QByteArray name = QFile::encodeName(folder + QString::number(m_inodes));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            ASSERT_EQ(errno, ENOSPC);
            return;
        }
        ::close(fd);
        ++m_inodes;
    }
}

void SmallDisk::release()
{
    QDir folder(m_path + QLatin1Char('/') + fillFolder);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
    m_inodes = 0;
}

void SmallDisk::setReadOnly(bool readOnly)
{
    // A remount changes the flags of the existing mount and keeps its files. Turning read-only
    // fails with EBUSY while a file on the disk is open for writing, so a writer that holds its
    // file open is noticed here.
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(m_path).constData(), nullptr, flags, nullptr), 0)
        << std::strerror(errno);
}

QStringList strayFiles(const QString &folder, const QStringList &kept)
{
    QStringList stray = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    // The fill folder is skipped by name, so a caller need not list it in `kept`.
    stray.removeIf([&](const QString &name) { return kept.contains(name) || name == fillFolder; });
    return stray;
}

void expectEveryFaultKeepsTheFile(SmallDisk &disk, const QString &fileName, const Writer &write,
                                  const WholeCheck &whole)
{
    const QString path = disk.file(fileName);
    int version = 1;
    ASSERT_EQ(write(version), std::nullopt);
    ASSERT_TRUE(whole(readOrMissing(path)));
    // Listed after the good write, so whatever a successful write leaves beside its file counts as
    // expected.
    const QStringList kept =
        QDir(disk.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The parked file stays on the same mount, so a plain rename moves it, and strayFiles()
    // overlooks it there. release() empties this folder and must not run while the file is parked.
    const QString moved = disk.path() + QLatin1Char('/') + fillFolder + QStringLiteral("/moved");

    struct Fault
    {
        const char *name;
        std::function<void()> apply;
        std::function<void()> lift;
        bool folderInPlace = false;
    };
    // With one page free, a write that fits into 4096 bytes would succeed and fail the check on
    // `error`, so the writer's content has to be longer than that.
    const Fault faults[] = {
        {"disk full", [&] { disk.fill(0); }, [&] { disk.release(); }},
        {"one page free", [&] { disk.fill(4096); }, [&] { disk.release(); }},
        {"no inode left", [&] { disk.takeAllInodes(); }, [&] { disk.release(); }},
        {"read-only disk", [&] { disk.setReadOnly(true); }, [&] { disk.setReadOnly(false); }},
        {"a folder where the file should be",
         [&] {
             ASSERT_TRUE(QFile::rename(path, moved));
             ASSERT_TRUE(QDir().mkdir(path));
         },
         [&] {
             // rmdir takes nothing but an empty folder, so this also catches a writer that left a
             // temporary file inside or replaced the folder.
             ASSERT_TRUE(QDir().rmdir(path)) << "the folder must stay as it was";
             ASSERT_TRUE(QFile::rename(moved, path));
         },
         true},
    };
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.name);
        // Read anew for each fault, because the good write that ended the previous round changed
        // the file.
        const QByteArray before = readOrMissing(path);
        fault.apply();
        const std::optional<QString> error = write(++version);
        // Has to be looked at before the lift, which puts the real file back at this path.
        if (fault.folderInPlace) {
            EXPECT_EQ(readOrMissing(path), QByteArrayLiteral("<folder>"));
        }
        fault.lift();
        EXPECT_TRUE(error.has_value()) << "the caller must hear of the failure";
        EXPECT_EQ(readOrMissing(path), before);
        EXPECT_EQ(strayFiles(disk.path(), kept), QStringList());
        EXPECT_EQ(write(++version), std::nullopt) << "a write after the fault";
        const QByteArray after = readOrMissing(path);
        EXPECT_TRUE(whole(after));
        // Shows that the write really landed, which requires the writer to give each version
        // different bytes. The first fault uses versions 2 (fails) and 3 (lands), the next 4 and
        // 5.
        EXPECT_NE(after, before);
    }
}

void expectCutOffWritesKeepTheFile(const QString &path, qint64 size, const Writer &write,
                                   const WholeCheck &whole)
{
    int version = 1;
    ASSERT_EQ(write(version), std::nullopt);
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList kept = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot);
    // For size = 1000 the cuts fall at 0, 1, 500 and 999 bytes. `size` must be at least 2, or the
    // limit of 1 would let the content through.
    for (const qint64 limit : {qint64(0), qint64(1), size / 2, size - 1}) {
        SCOPED_TRACE(limit);
        const QByteArray before = readOrMissing(path);
        std::optional<QString> error;
        {
            // The inner scope lifts the limit before the checks report: it holds for the whole
            // process, so test output sent to a file would be cut as well.
            const FileSizeLimit cut(limit);
            error = write(++version);
        }
        EXPECT_TRUE(error.has_value()) << "the caller must hear of the failure";
        EXPECT_EQ(readOrMissing(path), before);
        EXPECT_EQ(strayFiles(folder, kept), QStringList());
        EXPECT_EQ(write(++version), std::nullopt);
        EXPECT_TRUE(whole(readOrMissing(path)));
    }
}

void expectKilledWritesLeaveAWholeFile(const QString &childTest, const QString &path,
                                       const WholeCheck &whole, int rounds)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_TEST_WRITE_PATH"), path);
    // A fixed seed repeats the same counts and delays on every run; the exact point of the kill
    // still depends on scheduling.
    QRandomGenerator random(20261228);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ProcessRunner::Running child(QCoreApplication::applicationFilePath(),
                                     {QStringLiteral("--gtest_also_run_disabled_tests"),
                                      QStringLiteral("--gtest_filter=Child.DISABLED_") + childTest},
                                     environment);
        // Waits for 1 to 4 finished writes, so the kill, up to 2999 microseconds later, hits a
        // file that has been written before.
        const int writes = 1 + int(random.bounded(4));
        ASSERT_TRUE(child.waitForOutput(QStringLiteral("wrote %1\n").arg(writes), 60000))
            << child.err().toStdString();
        // Somewhere inside one of the next writes.
        ::usleep(useconds_t(random.bounded(3000)));
        // SIGKILL cannot be caught, so no cleanup of the writer runs. The exit is awaited before
        // the file is read, as the child could otherwise still be changing it.
        ASSERT_EQ(::kill(pid_t(child.pid()), SIGKILL), 0);
        ASSERT_TRUE(child.waitForExit(30000));
        // An absent file reaches `whole` as "<missing>", so that check decides whether absence
        // passes.
        const QByteArray bytes = readOrMissing(path);
        ASSERT_TRUE(whole(bytes)) << "torn after a kill: " << bytes.left(80).toStdString();
    }
}

} // namespace WriteFaults
