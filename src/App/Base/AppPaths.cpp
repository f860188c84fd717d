/*
 * Builds the paths of the application's folders and files below one data folder, and can create
 * those folders. dataDirectory() settles that folder at its first call and the other locations are
 * derived from it, so pinDataDirectory() has to run before any of them is asked for. The
 * free-space query at the end stands apart and takes any path.
 */
#include "App/Base/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>
#include <sys/statvfs.h>

namespace AppPaths {

QString expandTilde(const QString &path)
{
    if (path == QLatin1String("~")) {
        return QDir::homePath();
    }
    if (path.startsWith(QLatin1String("~/"))) {
        // mid(1) keeps the slash: "~/data" becomes the home folder plus "/data". A form such as
        // "~other/data" is returned unchanged.
        return QDir::homePath() + path.mid(1);
    }
    return path;
}

std::optional<QString> dataDirectoryOverride()
{
    static const std::optional<QString> value = []() -> std::optional<QString> {
        const QString raw = qEnvironmentVariable("VELMORA_DATA_DIR");
        if (raw.isEmpty()) {
            return std::nullopt;
        }
        // cleanPath drops a trailing slash, so inData() can add its own without doubling it.
        return QDir::cleanPath(expandTilde(raw));
    }();
    return value;
}

namespace {

struct DataDirectoryChoice
{
    std::optional<QString> pinned;
    // Set once dataDirectory() starts to resolve; from then on a new pin would have no effect.
    bool fixed = false;
};

DataDirectoryChoice &choice()
{
    static DataDirectoryChoice value;
    return value;
}

} // namespace

QString dataDirectory()
{
    static const QString value = [] {
        choice().fixed = true;
        // value_or evaluates its argument in any case, so the environment override is read and
        // fixed even when a folder is pinned.
        return choice().pinned.value_or(dataDirectoryOverride().value_or(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Velmora")));
    }();
    return value;
}

bool pinDataDirectory(const QString &path)
{
    // Too late to pin, so this only reports whether the folder already matches, as exact text:
    // "/a/" is not "/a".
    if (choice().fixed)
        return dataDirectory() == path;
    choice().pinned = path;
    // Asking for the folder here fixes the pin at once; a second call with another path returns
    // false.
    return dataDirectory() == path;
}

namespace {
QString inData(const QString &name)
{
    return dataDirectory() + QLatin1Char('/') + name;
}
} // namespace

QString recordingsDirectory()
{
    return inData(QStringLiteral("Recordings"));
}

QString notesDirectory()
{
    return inData(QStringLiteral("Notes"));
}

QString meetingsDirectory()
{
    return inData(QStringLiteral("Meetings"));
}

QString idText(const QUuid &id)
{
    // The text becomes file and folder names, so on a case-sensitive file system another casing
    // would miss what is already saved.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString recordingURL(const QUuid &id)
{
    return recordingURL(idText(id) + QStringLiteral(".wav"));
}

QString recordingURL(const QString &fileName)
{
    return recordingsDirectory() + QLatin1Char('/') + fileName;
}

QString noteAudioURL(const QUuid &id)
{
    return noteAudioURL(idText(id) + QStringLiteral(".wav"));
}

QString noteAudioURL(const QString &fileName)
{
    return notesDirectory() + QLatin1Char('/') + fileName;
}

QString meetingFolder(const QUuid &meetingID)
{
    return meetingsDirectory() + QLatin1Char('/') + idText(meetingID);
}

QString meetingTrackURL(const QUuid &meetingID, MeetingTrack track)
{
    return meetingFolder(meetingID) +
           (track == MeetingTrack::me ? QStringLiteral("/me.caf") : QStringLiteral("/them.caf"));
}

QString storeURL()
{
    return inData(QStringLiteral("Velmora.store"));
}

QString searchIndexURL()
{
    return inData(QStringLiteral("Search.sqlite"));
}

QString dictionaryURL()
{
    return inData(QStringLiteral("dictionary.json"));
}

QString learningURL()
{
    return inData(QStringLiteral("learning.json"));
}

QString deviceIdentityURL()
{
    return inData(QStringLiteral("device.json"));
}

void ensureDirectories()
{
    for (const QString &folder :
         {dataDirectory(), recordingsDirectory(), meetingsDirectory(), notesDirectory()}) {
        // mkpath also creates missing parents and succeeds for an existing folder, so this can run
        // at each launch.
        if (!QDir().mkpath(folder)) {
            throw std::runtime_error("Could not create " + folder.toStdString());
        }
    }
}

} // namespace AppPaths

namespace DiskSpace {

std::optional<qint64> availableBytes(const QString &path)
{
    struct statvfs info
    {};
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    // Blocks open to ordinary users times the block size: 1000 blocks of 4096 bytes give 4096000.
    // Both are widened first so that the product is computed in 64 bits.
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

} // namespace DiskSpace
