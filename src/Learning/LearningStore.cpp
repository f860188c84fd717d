/*
 * Holds the learning data in memory and mirrors each real change of it to one JSON file. The
 * constructor loads the file; after that update() changes a copy, swaps it in and calls save(),
 * which takes the lock, merges with the file and writes. m_onDisk and m_onDiskDigest are the base
 * of that merge, so they move on together and only after a write succeeded. Failures leave save()
 * as exceptions and end as the save error.
 */
#include "Learning/LearningStore.h"

#include "App/Base/Log.h"
#include "Learning/LearningLog.h"
#include "Learning/LearningMerge.h"
#include "Support/AtomicFile.h"
#include "Support/FileLock.h"
#include "Support/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

LearningStore::LearningStore(QString fileURL, QObject *parent, Clock clock)
    : QObject(parent)
    , m_fileURL(std::move(fileURL))
{
    Loaded loaded = load(m_fileURL, clock);
    m_data = std::move(loaded.data);
    m_keepUnreadableFile = loaded.keepUnreadableFile;
    // The merge base starts equal to memory, so the first save carries only what changed since
    // loading. This must follow the move into m_data, as loaded.data is spent by then.
    m_onDisk = m_data;
    m_onDiskDigest = std::move(loaded.digest);
}

LearningStore::Loaded LearningStore::load(const QString &fileURL, const Clock &clock)
{
    QByteArray digest;
    auto file = read(fileURL, &digest);
    if (!file)
        return {LearningData::empty(), {}};
    if (auto *data = std::get_if<LearningData>(&*file))
        return {std::move(*data), std::move(digest)};
    qCCritical(Log::learning(), "Learning load failed, starting empty: %s",
               qUtf8Printable(std::get<QString>(*file)));
    return {LearningData::empty(), {}, !moveAside(fileURL, clock)};
}

std::optional<std::variant<LearningData, QString>> LearningStore::read(const QString &fileURL,
                                                                       QByteArray *digest)
{
    const QFileInfo info(fileURL);
    // exists() follows links and is false for a dangling one; the second test keeps such a link
    // from passing as a missing file.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    auto bytes = RegularFile::readBounded(fileURL, LearningData::maximumFileSize);
    if (const QString *problem = std::get_if<QString>(&bytes))
        return *problem;
    *digest = QCryptographicHash::hash(std::get<QByteArray>(bytes), QCryptographicHash::Sha256);
    auto decoded = LearningData::decode(std::get<QByteArray>(bytes));
    if (auto *data = std::get_if<LearningData>(&decoded))
        return std::move(*data);
    return std::get<QString>(decoded);
}

// "learning.corrupt-<seconds>.json"; when a file of that name is already
// there (a second failure in the same second), a counter makes the name
// unique, so the only copy of damaged data is never overwritten.
bool LearningStore::moveAside(const QString &fileURL, const Clock &clock)
{
    const QFileInfo info(fileURL);
    const QString stem =
        QStringLiteral("learning.corrupt-") + QString::number(clock().toSecsSinceEpoch());
    QString target = info.dir().filePath(stem + QStringLiteral(".json"));
    std::optional<QString> failed = moveFileAside(fileURL, target);
    // A folder that stands where the file should be moves as well.
    for (int n = 2;
         failed && (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) && n < 100; ++n) {
        // Only a taken name is worth another try; any other failure ends the loop. The names go on
        // as -2, -3 and so on up to -99.
        target = info.dir().filePath(stem + QStringLiteral("-%1.json").arg(n));
        failed = moveFileAside(fileURL, target);
    }
    if (failed)
        qCWarning(Log::learning(), "Could not move the unreadable learning file aside: %s",
                  qUtf8Printable(*failed));
    return !failed;
}

void LearningStore::update(const Change &change)
{
    LearningData copy = m_data;
    change(copy);
    if (copy == m_data)
        return;
    // Memory changes and listeners hear of it before the write, so a failed save does not take the
    // change back. A second signal follows when the merge brought in another writer's data.
    m_data = std::move(copy);
    Q_EMIT dataChanged();
    try {
        if (save())
            Q_EMIT dataChanged();
        setSaveError(std::nullopt);
    } catch (const std::exception &error) {
        const QString description = QString::fromUtf8(error.what());
        qCCritical(Log::learning(), "Learning save failed: %s", qUtf8Printable(description));
        setSaveError(description);
    }
}

void LearningStore::reset()
{
    update([](LearningData &data) { data = LearningData::empty(); });
}

bool LearningStore::save()
{
    if (m_keepUnreadableFile)
        throw std::runtime_error(
            "the unreadable learning file could not be moved aside and is kept as it is");
    const QFileInfo info(m_fileURL);
    if (!QDir().mkpath(info.absolutePath()))
        throw std::runtime_error("cannot create the folder " + info.absolutePath().toStdString());
    // Another writer (a second process) reads, merges and writes only after
    // this one is done, and so keeps what it wrote.
    const FileLock lock(m_fileURL);
    // Read under the lock: otherwise another writer could save between this read and the write
    // below, and its changes would be lost.
    LearningData merged = mergedWithFile();
    const QByteArray bytes = merged.encoded();
    if (const std::optional<QString> failure = writeFileAtomically(m_fileURL, bytes))
        throw std::runtime_error(failure->toStdString());
    // Reached only after a successful write. After a failed one the base stays old, so the next
    // save still finds the unsaved changes as a difference.
    m_onDisk = merged;
    m_onDiskDigest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (merged == m_data)
        return false;
    m_data = std::move(merged);
    return true;
}

LearningData LearningStore::mergedWithFile() const
{
    QByteArray digest;
    const auto file = read(m_fileURL, &digest);
    // Without a file, or with one whose bytes are those last seen, memory is written as it is. The
    // test for an empty digest matters when no file was there at loading: the stored digest is
    // empty then, and an unreadable file that turns up later may give an empty one too, which must
    // not count as a match.
    if (!file || (!digest.isEmpty() && digest == m_onDiskDigest))
        return m_data;
    if (const QString *problem = std::get_if<QString>(&*file)) {
        // Written meanwhile by someone else and unreadable: never replaced,
        // so that nothing in it is lost.
        throw std::runtime_error("the learning file changed and cannot be read: " +
                                 problem->toStdString());
    }
    qCInfo(Log::learning(), "The learning file changed since it was read: merging the changes");
    LearningMerge::Merged merged =
        LearningMerge::changesOnto(m_onDisk, m_data, std::get<LearningData>(*file));
    for (const QString &field : std::as_const(merged.keptTheirs))
        qCWarning(Log::learning(),
                  "Both writers changed the learning file's %s: the one on disk is kept",
                  qUtf8Printable(field));
    return std::move(merged.data);
}

void LearningStore::setSaveError(const std::optional<QString> &error)
{
    // A failure that repeats with the same text signals once.
    if (error == m_saveError)
        return;
    m_saveError = error;
    Q_EMIT saveErrorChanged();
}
