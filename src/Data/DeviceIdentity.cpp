#include "Data/DeviceIdentity.h"

#include "Data/Base/DataLog.h"
#include "Support/AtomicFile.h"
#include "Support/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

#include <mutex>

namespace DeviceIdentity {

namespace {

struct Storage
{
    std::mutex lock;
    QString id;
};

Storage &storage()
{
    static Storage shared;
    return shared;
}

void store(const QString &id)
{
    std::lock_guard guard(storage().lock);
    storage().id = id;
}

bool isUuidText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    return pattern.match(text).hasMatch();
}

std::optional<QString> readStored(const QString &path)
{
    // A few dozen bytes; a bigger file, a FIFO or a folder is not ours.
    const auto bytes = RegularFile::readBounded(path, 64 * 1024);
    if (!std::holds_alternative<QByteArray>(bytes)) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(std::get<QByteArray>(bytes));
    const QJsonValue id = document.object().value(QStringLiteral("id"));
    if (!document.isObject() || !id.isString() || !isUuidText(id.toString())) {
        return std::nullopt;
    }
    return id.toString();
}

// Empty on success, else what went wrong.
QString writeStored(const QString &folder, const QString &path, const QString &id)
{
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create folder %1").arg(folder);
    }
    QJsonObject stored;
    stored.insert(QStringLiteral("id"), id);
    return writeFileAtomically(path, QJsonDocument(stored).toJson(QJsonDocument::Compact))
        .value_or(QString());
}

} // namespace

QString load(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("device.json"));
    if (const auto existing = readStored(path)) {
        store(*existing);
        return *existing;
    }
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (const QString error = writeStored(folder, path, fresh); !error.isEmpty()) {
        qCCritical(Log::data(), "Device id could not be saved: %s", qUtf8Printable(error));
    }
    store(fresh);
    return fresh;
}

QString current()
{
    std::lock_guard guard(storage().lock);
    return storage().id;
}

} // namespace DeviceIdentity
