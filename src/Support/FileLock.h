#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// An advisory lock on "<file>.lock" beside a file, held while the object
// lives: it serialises the read-change-write of one user file across
// processes (and across objects of one process), so that two writers never
// drop each other's changes. Without a lock file (a read-only folder) it
// holds nothing, and the write that follows fails on its own.
class FileLock
{
public:
    enum class Wait { untilFree, never };

    explicit FileLock(const QString &filePath, Wait wait = Wait::untilFree)
    {
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        m_fd = ::open(QFile::encodeName(filePath + QStringLiteral(".lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        const int operation = wait == Wait::never ? LOCK_EX | LOCK_NB : LOCK_EX;
        int result = 0;
        while ((result = ::flock(m_fd, operation)) != 0 && errno == EINTR) {
        }
        m_busy = result != 0 && errno == EWOULDBLOCK;
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Another holder has it (only when not waiting).
    bool isBusy() const { return m_busy; }

private:
    int m_fd = -1;
    bool m_busy = false;
};
