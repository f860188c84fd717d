#include "Learning/LearningStore.h"

#include "App/Base/Log.h"
#include "Learning/LearningLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

LearningStore::LearningStore(QString fileURL, QObject *parent, Clock clock)
    : QObject(parent)
    , m_fileURL(std::move(fileURL))
    , m_data(load(m_fileURL, clock))
{}

LearningData LearningStore::load(const QString &fileURL, const Clock &clock)
{
    const QFileInfo info(fileURL);
    if (!info.exists() && !info.isSymLink())
        return LearningData::empty();
    QString failure;
    QFile file(fileURL);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            failure = file.errorString();
        } else {
            auto decoded = LearningData::decode(bytes);
            if (auto *data = std::get_if<LearningData>(&decoded))
                return std::move(*data);
            failure = std::get<QString>(decoded);
        }
    }
    file.close();
    qCCritical(Log::learning(), "Learning load failed, starting empty: %s",
               qUtf8Printable(failure));
    moveAside(fileURL, clock);
    return LearningData::empty();
}

// "learning.corrupt-<seconds>.json"; when a file of that name is already
// there (a second failure in the same second), a counter makes the name
// unique, so the only copy of damaged data is never overwritten.
void LearningStore::moveAside(const QString &fileURL, const Clock &clock)
{
    const QFileInfo info(fileURL);
    const QString stem =
        QStringLiteral("learning.corrupt-") + QString::number(clock().toSecsSinceEpoch());
    QString target = info.dir().filePath(stem + QStringLiteral(".json"));
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = info.dir().filePath(stem + QStringLiteral("-%1.json").arg(n));
    // QDir also moves a folder that stands where the file should be.
    if (!info.dir().rename(info.fileName(), target))
        qCWarning(Log::learning(), "Could not move the unreadable learning file aside");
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
    const QFileInfo info(m_fileURL);
    if (!QDir().mkpath(info.absolutePath()))
        throw std::runtime_error("cannot create the folder " + info.absolutePath().toStdString());
    const QByteArray bytes = m_data.encoded();
    // The old file is replaced only by a complete new one.
    QSaveFile file(m_fileURL);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

void LearningStore::setSaveError(const std::optional<QString> &error)
{
    if (error == m_saveError)
        return;
    m_saveError = error;
    Q_EMIT saveErrorChanged();
}
