#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Writes that fail the way a user's disk makes them fail, for the tests of
// every writer of the user's data: a full disk (a small tmpfs of our own),
// no inode left, a read-only disk, a folder where the file should be, and a
// write cut off at any byte (the file size limit, which needs no root).
namespace WriteFaults {

// A tmpfs mounted on a fresh folder, unmounted with the object. Mounting
// needs root: isMounted() is false elsewhere and the caller skips.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes = 512 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_path; }
    QString file(const QString &name) const { return m_path + QLatin1Char('/') + name; }

    // Takes all the free space but `leave` bytes (whole pages), or every
    // free inode; release() gives it all back.
    void fill(qint64 leave);
    void takeAllInodes();
    void release();
    void setReadOnly(bool readOnly);

private:
    QString m_path;
    bool m_mounted = false;
    int m_inodes = 0;
};

// One writer under test: writes its `version`-th content to its file and
// hands back the error its caller got (nothing when it says it saved).
using Writer = std::function<std::optional<QString>(int version)>;
// Whether `bytes` is a whole version the writer wrote.
using WholeCheck = std::function<bool(const QByteArray &bytes)>;

// Runs `write` into `folder` (the folder of the writer's file `fileName`,
// on `disk`) under every fault in turn, after a first good write: each
// failure must reach the caller, leave the file byte-identical and leave no
// other file; once the fault is gone the next write must land whole.
// Reports through gtest.
void expectEveryFaultKeepsTheFile(SmallDisk &disk, const QString &fileName, const Writer &write,
                                  const WholeCheck &whole);

// The file-size-limit faults alone (no root needed): the write cut off at
// several offsets of the new content, which is at least `size` bytes long.
void expectCutOffWritesKeepTheFile(const QString &path, qint64 size, const Writer &write,
                                   const WholeCheck &whole);

// The entries of `folder` other than `kept`.
QStringList strayFiles(const QString &folder, const QStringList &kept);

// Starts `childTest` (this test program's Child.DISABLED_<name>, which
// writes `path` over and over, printing a line after each write) `rounds`
// times and kills it at a random point of its writing; after each kill the
// file must be absent or whole.
void expectKilledWritesLeaveAWholeFile(const QString &childTest, const QString &path,
                                       const WholeCheck &whole, int rounds = 50);

} // namespace WriteFaults
