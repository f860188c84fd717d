/*
 * Chooses the per-user upload folder and makes it ready for writing. Preparation creates the
 * parent path, then the folder, and then judges it through one open descriptor: owner first, mode
 * second. A step that fails ends in a TrackUploadError with the path and the reason.
 */
#include "Meetings/Cloud/UploadWorkFolder.h"

#include "Meetings/Audio/TrackUploadEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UploadWorkFolder {
namespace {

const QString folderName = QStringLiteral("VelmoraMeetingUpload");

[[noreturn]] void refuse(const QString &path, const char *why)
{
    throw TrackUploadError(
        QStringLiteral("unsafe upload folder %1: %2").arg(path, QLatin1String(why)).toStdString());
}

} // namespace

QString defaultPath()
{
    // An empty or relative value counts as unset.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString base =
        !runtime.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(runtime))
            ? QString::fromLocal8Bit(runtime)
            : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(base).filePath(folderName);
}

void prepare(const QString &path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        refuse(path, "its parent cannot be created");
    // The mode is given at creation, so a new folder starts out private. A name that exists
    // already is no error yet; the checks below decide about it.
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        refuse(path, std::strerror(errno));
    // Opened without following a link, then checked and narrowed through
    // the descriptor, so the folder checked is the folder changed.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        refuse(path, errno == ELOOP || errno == ENOTDIR ? "it is a link or not a folder"
                                                        : std::strerror(errno));
    // refuse() throws, so the guard is what closes the descriptor on the failing paths too.
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat status
    {};
    if (::fstat(fd, &status) != 0)
        refuse(path, std::strerror(errno));
    if (status.st_uid != ::geteuid())
        refuse(path, "it belongs to another user");
    // The mask includes the setuid, setgid and sticky bits, so 02700 is narrowed as well.
    if ((status.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        refuse(path, std::strerror(errno));
}

} // namespace UploadWorkFolder
