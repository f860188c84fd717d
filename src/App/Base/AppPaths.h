#pragma once

#include "Meetings/Base/MeetingTrack.h"

#include <QString>
#include <QUuid>

#include <optional>

// Where everything the application keeps (besides settings and secrets)
// lives. Nothing here touches the disk except ensureDirectories().
namespace AppPaths {

// VELMORA_DATA_DIR when set and not empty ("~" expanded); fixed at first use.
std::optional<QString> dataDirectoryOverride();
// The pinned folder, else the override, else $XDG_DATA_HOME/Velmora; fixed
// at first use.
QString dataDirectory();
// Makes `path` this process's data folder (the design preview's private
// folder). Only before the data folder's first use: false afterwards
// unless it already is `path`.
bool pinDataDirectory(const QString &path);

QString recordingsDirectory();
QString notesDirectory();
QString meetingsDirectory();

// The canonical text of an identifier: upper case, hyphens, no braces.
QString idText(const QUuid &id);

QString recordingURL(const QUuid &id);
QString recordingURL(const QString &fileName);
QString noteAudioURL(const QUuid &id);
QString noteAudioURL(const QString &fileName);
QString meetingFolder(const QUuid &meetingID);
QString meetingTrackURL(const QUuid &meetingID, MeetingTrack track);

QString storeURL();
QString searchIndexURL();
QString dictionaryURL();
QString learningURL();
QString deviceIdentityURL();

// Creates the data folder, "Recordings", "Meetings" and "Notes" in this
// order; throws std::runtime_error naming the first folder that failed.
void ensureDirectories();

// Expands a leading "~" to the home folder.
QString expandTilde(const QString &path);

} // namespace AppPaths

namespace DiskSpace {
// Free bytes on the volume holding `path`, or nothing when it cannot be read.
std::optional<qint64> availableBytes(const QString &path);
} // namespace DiskSpace
