#include "Support/AtomicFile.h"

#include "Support/FileName.h"

#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString failed(const QString &path, const char *step, int error)
{
    return QStringLiteral("%1: %2: %3")
        .arg(path, QLatin1String(step), QString::fromLocal8Bit(std::strerror(error)));
}

// The file a write replaces: a link's target, so that the link stays.
QByteArray resolvedTarget(const QByteArray &path)
{
    struct stat info
    {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    if (char *real = ::realpath(path.constData(), nullptr)) {
        QByteArray resolved(real);
        std::free(real);
        return resolved;
    }
    // A dangling link: the file it names is made.
    QByteArray named(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), named.data(), size_t(named.size()));
    if (length <= 0 || length >= named.size())
        return path;
    named.resize(length);
    if (named.startsWith('/'))
        return named;
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? named : path.left(slash + 1) + named;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        done += wrote;
    }
    return true;
}

constexpr char temporaryMark[] = ".tmp-";

// ".<name>.tmp-<a number in base 36>": a name only createBeside gives.
bool isTemporaryName(const QByteArray &name)
{
    const qsizetype mark = name.lastIndexOf(temporaryMark);
    if (!name.startsWith('.') || mark < 2)
        return false;
    const QByteArray number = name.mid(mark + qsizetype(sizeof temporaryMark) - 1);
    // 2^64 takes 13 digits in base 36.
    if (number.isEmpty() || number.size() > 13)
        return false;
    return std::all_of(number.begin(), number.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// A new file of our own beside `target`, never one that already exists.
int createBeside(const QByteArray &target, QByteArray &temporary)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash + 1);
    const QByteArray name = target.mid(slash + 1);
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = folder + (slash < 0 ? "/." : ".") + name + temporaryMark +
                    QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void syncFolderOf(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : target.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The rename is done either way; this only hastens it to the disk.
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return failed(path, "invalid name", EINVAL);
    const QByteArray target = resolvedTarget(FileName::encode(path));
    struct stat old
    {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return failed(path, "a folder stands where the file should be", EISDIR);

    QByteArray temporary;
    const int fd = createBeside(target, temporary);
    if (fd < 0)
        return failed(path, "cannot create a new file beside it", errno);
    const auto abandon = [&](const char *step) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return failed(path, step, error);
    };
    if (existed && ::fchmod(fd, old.st_mode & 07777) != 0)
        return abandon("cannot keep its permissions");
    if (!writeAll(fd, bytes))
        return abandon("cannot write");
    if (::fsync(fd) != 0)
        return abandon("cannot flush to disk");
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(path, "cannot close", error);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(path, "cannot replace", error);
    }
    syncFolderOf(target);
    return std::nullopt;
}

std::optional<QString> moveFileAside(const QString &path, const QString &target)
{
    const QByteArray from = FileName::encode(path);
    const QByteArray to = FileName::encode(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return std::nullopt;
    if (errno != EINVAL && errno != ENOSYS)
        return failed(path, "cannot move aside", errno);
    // A file system without the flag: a hard link refuses an existing name
    // as well (a folder, which cannot be linked, is checked just before).
    struct stat info
    {};
    if (::lstat(from.constData(), &info) != 0)
        return failed(path, "cannot move aside", errno);
    if (S_ISDIR(info.st_mode)) {
        if (::lstat(to.constData(), &info) == 0)
            return failed(path, "cannot move aside", EEXIST);
        if (::rename(from.constData(), to.constData()) != 0)
            return failed(path, "cannot move aside", errno);
        return std::nullopt;
    }
    if (::link(from.constData(), to.constData()) != 0)
        return failed(path, "cannot move aside", errno);
    if (::unlink(from.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return failed(path, "cannot move aside", error);
    }
    return std::nullopt;
}

int removeAbandonedWrites(const QString &folder, std::chrono::seconds age)
{
    const int folderFd =
        ::open(FileName::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    DIR *entries = ::fdopendir(folderFd);
    if (!entries) {
        ::close(folderFd);
        return 0;
    }
    const auto oldest = std::chrono::system_clock::now() - age;
    int removed = 0;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        struct stat info
        {};
        if (!isTemporaryName(name) ||
            ::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        const auto modified = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
        if (modified <= oldest && ::unlinkat(folderFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(entries);
    return removed;
}
