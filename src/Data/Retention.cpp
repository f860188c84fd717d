/*
 * Deletes recordings that are too old or that no stored row refers to. run() has the database
 * clear audio before a cutoff, then removes the files it named together with old "wav" files in
 * the folder. The two sweeps fetch the names still in use and remove the other "wav" files once
 * they are ten minutes old. In each case the database's answer is awaited before file work starts,
 * and the caller supplies the function that tells a file's age.
 */
#include "Data/Retention.h"

#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace Retention {

namespace {

// Gives a new file time to get its row: one created less than ten minutes before the sweep is not
// taken for an orphan.
constexpr qint64 orphanAgeSeconds = 600;

// Regular files of the folder itself whose extension, lower-cased, is "wav".
QFileInfoList candidates(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists()) {
        return {};
    }
    QFileInfoList found;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // isFile() follows links, so links need a test of their own. Only the text after the last
        // dot counts: "a.b.WAV" is a candidate.
        if (entry.isFile() && !entry.isSymLink() && entry.suffix().toLower() == u"wav") {
            found.append(entry);
        }
    }
    return found;
}

bool olderThan(const QString &path, const QDateTime &cutoff, const FileAge &age)
{
    const std::optional<QDateTime> created = age(path);
    // A file of unknown age counts as not old and stays, as does one created exactly at the
    // cutoff.
    return created && created->isValid() && *created < cutoff;
}

QString removalError(const QFile &file)
{
    return file.errorString();
}

} // namespace

std::optional<QDateTime> creationOrModification(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return std::nullopt;
    }
    // Not every file system records a birth time; the last modification then stands in.
    QDateTime time = info.birthTime();
    if (!time.isValid()) {
        time = info.lastModified();
    }
    if (!time.isValid()) {
        return std::nullopt;
    }
    return time;
}

bool isBareFileName(const QString &name)
{
    // Keeps a stored name inside the folder it is joined to: "a.wav" passes, "../a.wav" fails on
    // its slash.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
           name != u"." && name != u"..";
}

int removeFiles(const QList<QString> &names, const QDateTime &cutoff, const QString &folder,
                const FileAge &age)
{
    const QDir dir(folder);
    QList<QString> targets;
    for (const QString &name : names) {
        if (!isBareFileName(name)) {
            qCWarning(Log::data(),
                      "Retention: skipped a stored file name that is not a bare name: %s",
                      qUtf8Printable(name));
            continue;
        }
        // A named file is a target whatever its age or extension; only the folder scan below looks
        // at age. Both lists go through cleanPath() so that a file found twice has one spelling
        // and removeDuplicates() can merge it.
        targets.append(QDir::cleanPath(dir.filePath(name)));
    }
    for (const QFileInfo &entry : candidates(folder)) {
        if (olderThan(entry.filePath(), cutoff, age)) {
            targets.append(QDir::cleanPath(entry.filePath()));
        }
    }
    targets.removeDuplicates();
    int removed = 0;
    for (const QString &target : std::as_const(targets)) {
        QFile file(target);
        // exists() follows links and reports a dangling one as missing; the second test keeps such
        // a link as a target.
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) {
            continue;
        }
        if (QFileInfo(target).isDir()) {
            continue;
        }
        if (file.remove()) {
            ++removed;
        } else if (QFileInfo::exists(target)) {
            // A file that vanished in the meantime is no error; only one still there is logged.
            qCCritical(Log::data(), "Retention: could not remove %s: %s",
                       qUtf8Printable(QFileInfo(target).fileName()),
                       qUtf8Printable(removalError(file)));
        }
    }
    return removed;
}

int removeOrphans(const QSet<QString> &referenced, const QDateTime &cutoff, const QString &folder,
                  const FileAge &age, const char *removeFailed)
{
    int removed = 0;
    for (const QFileInfo &entry : candidates(folder)) {
        // Names are compared exactly, including case, and the age is asked only for files not
        // referenced.
        if (referenced.contains(entry.fileName()) || !olderThan(entry.filePath(), cutoff, age)) {
            continue;
        }
        QFile file(entry.filePath());
        if (file.remove()) {
            ++removed;
        } else {
            // removeFailed is a format that must take two strings, the file name and then the
            // reason.
            qCCritical(Log::data(), removeFailed, qUtf8Printable(entry.fileName()),
                       qUtf8Printable(removalError(file)));
        }
    }
    return removed;
}

// The arguments taken by value are still needed after the coroutine suspends; database is a
// reference and must outlive its use here.
QCoro::Task<> run(int days, Database &database, QDateTime now, QString recordings, FileAge age)
{
    // Zero or negative days turn retention off; a cutoff of now or later would match every
    // recording.
    if (days < 1) {
        co_return;
    }
    // A day counts as 86400 seconds, so 7 days put the cutoff 604800 seconds before now.
    const QDateTime cutoff = now.addSecs(-qint64(days) * 86400);
    QList<QString> names;
    try {
        auto cleared = FutureResult::await(database.clearAudio(cutoff));
        names = co_await cleared;
    } catch (...) {
        // names stays empty here, and the removal below still goes through the old files in the
        // folder.
        qCCritical(Log::data(), "Retention: clearing audio rows failed: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
    }
    auto removal = FutureResult::detached(
        [names, cutoff, recordings, age] { return removeFiles(names, cutoff, recordings, age); });
    const int removed = co_await removal;
    if (removed > 0) {
        qCInfo(Log::data(), "Retention: removed %ld recordings older than %ld days", long(removed),
               long(days));
    }
}

namespace {

// The three texts are formats taking one string, two strings and one long. Only their pointers are
// kept across suspensions, so pass literals.
QCoro::Task<int> sweep(QFuture<QSet<QString>> referencedNames, QDateTime now, QString folder,
                       FileAge age, const char *skipped, const char *removeFailed,
                       const char *removedLine)
{
    QSet<QString> referenced;
    try {
        auto names = FutureResult::await(std::move(referencedNames));
        referenced = co_await names;
    } catch (...) {
        qCCritical(Log::data(), skipped, qUtf8Printable(errorLogText(std::current_exception())));
        // Without the names in use every file would look like an orphan, so nothing may be
        // removed.
        co_return 0;
    }
    const QDateTime cutoff = now.addSecs(-orphanAgeSeconds);
    auto removal = FutureResult::detached([referenced, cutoff, folder, age, removeFailed] {
        return removeOrphans(referenced, cutoff, folder, age, removeFailed);
    });
    const int removed = co_await removal;
    if (removed > 0) {
        qCInfo(Log::data(), removedLine, long(removed));
    }
    co_return removed;
}

} // namespace

QCoro::Task<int> sweepOrphans(Database &database, QDateTime now, QString recordings, FileAge age)
{
    auto task = sweep(database.referencedAudioFileNames(), now, recordings, age,
                      "Orphan sweep skipped: %s", "Orphan sweep: could not remove %s: %s",
                      "Removed %ld recordings without a history row");
    co_return co_await task;
}

QCoro::Task<int> sweepNoteOrphans(Database &database, QDateTime now, QString notes, FileAge age)
{
    // Names and folder must belong together: notes' names checked against the recordings folder
    // would make its files look unreferenced.
    auto task = sweep(database.referencedNoteAudioFileNames(), now, notes, age,
                      "Note orphan sweep skipped: %s", "Note orphan sweep: could not remove %s: %s",
                      "Removed %ld note recordings without a note");
    co_return co_await task;
}

} // namespace Retention
