#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class Database;

// Keeps the recordings folders in check: deletes dictation recordings older
// than the chosen number of days, and WAV files no stored row names.
namespace Retention {

// A file's age: its creation date, else its modification date; nothing when
// it has neither (such a file is never removed by date).
using FileAge = std::function<std::optional<QDateTime>(const QString &path)>;
std::optional<QDateTime> creationOrModification(const QString &path);

// True for a name that stays inside the folder it is joined to: not empty,
// no "/", not "." or "..".
bool isBareFileName(const QString &name);

// Clears the audio of dictations created before now - days and deletes
// those files and the other WAV files of the folder dated before it. Does
// nothing for days < 1. Never throws.
QCoro::Task<> run(int days, Database &database, QDateTime now, QString recordings,
                  FileAge age = creationOrModification);
// Deletes WAV files older than 600 s that no dictation names; the count.
QCoro::Task<int> sweepOrphans(Database &database, QDateTime now, QString recordings,
                              FileAge age = creationOrModification);
// The same for the voice-note folder and the notes.
QCoro::Task<int> sweepNoteOrphans(Database &database, QDateTime now, QString notes,
                                  FileAge age = creationOrModification);

// The file work, blocking; each returns the number of files removed.
int removeFiles(const QList<QString> &names, const QDateTime &cutoff, const QString &folder,
                const FileAge &age);
int removeOrphans(const QSet<QString> &referenced, const QDateTime &cutoff, const QString &folder,
                  const FileAge &age,
                  const char *removeFailed = "Orphan sweep: could not remove %s: %s");

} // namespace Retention
