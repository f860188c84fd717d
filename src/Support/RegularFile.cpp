/*
 * The constructor opens a path, checks what was opened, and keeps either the descriptor and size
 * or a problem. head() and readAll() read from that descriptor within the size taken at opening,
 * and problemText() words the problem. readBounded() does all of this in one call.
 */
#include "Support/RegularFile.h"

#include "Support/FileName.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

RegularFile::RegularFile(const QString &path)
{
    // A NUL would end the C string early, and a different, shorter path would be opened.
    if (path.isEmpty() || path.contains(QChar(0))) {
        m_problem = Problem::missing;
        return;
    }
    // Non-blocking so that opening a FIFO returns at once; a regular file
    // reads the same either way, and the flag is cleared below.
    const int fd = ::open(FileName::encode(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_problem = errno == ENOENT || errno == ENOTDIR ? Problem::missing : Problem::unreadable;
        return;
    }
    struct stat info
    {};
    // Asks the descriptor, not the path, so the answer is about the very file that was opened even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        m_problem = Problem::notRegular;
        return;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        m_problem = Problem::unreadable;
        return;
    }
    m_fd = fd;
    m_size = static_cast<qint64>(info.st_size);
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left with -1, so only the new object closes the descriptor.
RegularFile::RegularFile(RegularFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_size(other.m_size)
    , m_problem(other.m_problem)
{}

// Afterwards isOpen() is false and the destructor closes nothing.
int RegularFile::release()
{
    return std::exchange(m_fd, -1);
}

QByteArray RegularFile::head(qint64 limit) const
{
    QByteArray bytes;
    if (m_fd < 0 || limit <= 0)
        return bytes;
    // Capped by the file size: a limit of 4096 on a 100-byte file allocates 100.
    bytes.resize(static_cast<qsizetype>(std::min(limit, m_size)));
    qsizetype done = 0;
    while (done < bytes.size()) {
        // pread leaves the file offset alone, so head() can be repeated and a reader given the
        // descriptor still starts at the beginning.
        const ssize_t got = ::pread(m_fd, bytes.data() + done, size_t(bytes.size() - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early, having shrunk since it was opened; the resize below
        // drops the unread tail.
        if (got <= 0)
            break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

std::optional<QByteArray> RegularFile::readAll(qint64 limit)
{
    if (m_fd < 0)
        return std::nullopt;
    if (m_size > limit) {
        m_problem = Problem::tooLarge;
        return std::nullopt;
    }
    QByteArray bytes = head(m_size);
    // A short read is reported as a failure, never passed off as the whole file.
    if (bytes.size() != m_size) {
        m_problem = Problem::unreadable;
        return std::nullopt;
    }
    return bytes;
}

QString RegularFile::problemText(qint64 limit) const
{
    switch (m_problem) {
    case Problem::none:
        return QString();
    case Problem::missing:
        return QStringLiteral("no such file");
    case Problem::notRegular:
        return QStringLiteral("not a regular file");
    case Problem::unreadable:
        return QStringLiteral("unreadable");
    case Problem::tooLarge:
        return QStringLiteral("larger than %1 bytes (%2 bytes)").arg(limit).arg(m_size);
    }
    return QString();
}

std::variant<QByteArray, QString> RegularFile::readBounded(const QString &path, qint64 limit)
{
    RegularFile file(path);
    if (std::optional<QByteArray> bytes = file.readAll(limit))
        return std::move(*bytes);
    return file.problemText(limit);
}

bool RegularFile::isRegular(const QString &path)
{
    struct stat info
    {};
    return !path.isEmpty() && !path.contains(QChar(0)) &&
           ::stat(FileName::encode(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}
