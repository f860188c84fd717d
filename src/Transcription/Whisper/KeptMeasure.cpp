/*
 * Looks up and replaces single entries of a JSON object kept in a file, reading the whole file
 * again on each call, and builds a text that identifies the processor from /proc/cpuinfo.
 */
#include "Transcription/Whisper/KeptMeasure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace Whisper::KeptMeasure {
namespace {

// The first processor's line named `field` in /proc/cpuinfo.
QByteArray cpuField(const QByteArray &info, const QByteArray &field)
{
    for (const QByteArray &line : info.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Field names are padded with tabs before the colon, hence the trim.
        if (colon > 0 && line.left(colon).trimmed() == field)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// An unopened file or one without a JSON object gives an empty object, so read returns Undefined
// and write starts afresh.
QJsonObject readAll(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(in.readAll()).object();
}

} // namespace

QJsonValue read(const QString &file, const std::string &key)
{
    return readAll(file).value(QString::fromStdString(key));
}

void write(const QString &file, const std::string &key, const QJsonValue &value)
{
    QJsonObject all = readAll(file);
    all.insert(QString::fromStdString(key), value);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The old file stays in place until commit renames the finished one over it.
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QJsonDocument(all).toJson());
        out.commit();
    }
}

std::string processorName()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    QByteArray info;
    if (cpuinfo.open(QIODevice::ReadOnly))
        info = cpuinfo.read(1 << 16); // the first processor's lines are enough
    const QByteArray flags =
        QCryptographicHash::hash(cpuField(info, "flags"), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return cpuField(info, "model name").toStdString() + " | flags " + flags.toStdString();
}

} // namespace Whisper::KeptMeasure
