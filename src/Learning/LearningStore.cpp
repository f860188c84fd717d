#include "Learning/LearningStore.h"

#include "App/Base/Log.h"
#include "Learning/LearningLog.h"
#include "Support/AtomicFile.h"
#include "Support/RegularFile.h"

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
}

LearningStore::Loaded LearningStore::load(const QString &fileURL, const Clock &clock)
{
    const QFileInfo info(fileURL);
    if (!info.exists() && !info.isSymLink())
        return {LearningData::empty()};
    QString failure;
    auto bytes = RegularFile::readBounded(fileURL, LearningData::maximumFileSize);
    if (const QString *problem = std::get_if<QString>(&bytes)) {
        failure = *problem;
    } else {
        auto decoded = LearningData::decode(std::get<QByteArray>(bytes));
        if (auto *data = std::get_if<LearningData>(&decoded))
            return {std::move(*data)};
        failure = std::get<QString>(decoded);
    }
    qCCritical(Log::learning(), "Learning load failed, starting empty: %s",
               qUtf8Printable(failure));
    return {LearningData::empty(), !moveAside(fileURL, clock)};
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
    m_data = std::move(copy);
    Q_EMIT dataChanged();
    try {
        save();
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

void LearningStore::save() const
{
    if (m_keepUnreadableFile)
        throw std::runtime_error(
            "the unreadable learning file could not be moved aside and is kept as it is");
    const QFileInfo info(m_fileURL);
    if (!QDir().mkpath(info.absolutePath()))
        throw std::runtime_error("cannot create the folder " + info.absolutePath().toStdString());
    if (const std::optional<QString> failure = writeFileAtomically(m_fileURL, m_data.encoded()))
        throw std::runtime_error(failure->toStdString());
}

void LearningStore::setSaveError(const std::optional<QString> &error)
{
    if (error == m_saveError)
        return;
    m_saveError = error;
    Q_EMIT saveErrorChanged();
}
