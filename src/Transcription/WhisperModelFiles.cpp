#include "Transcription/WhisperModelFiles.h"

#include "App/Base/AppPaths.h"
#include "Support/AtomicFile.h"
#include "Support/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace WhisperModelFiles {
namespace {

QString relative(const QString &path)
{
    return QDir(modelRoot()).relativeFilePath(path);
}

QStringList expectedFiles()
{
    QStringList files;
    for (const QString &name : requiredModelFiles())
        files << QDir(modelFolder()).filePath(name);
    files << tokenizerFile();
    return files;
}

} // namespace

QString modelRoot()
{
    return QDir(AppPaths::dataDirectory()).filePath("WhisperModels");
}

QString modelFolder()
{
    return QDir(modelRoot()).filePath("models/openai/whisper-large-v3-turbo");
}

QString tokenizerFile()
{
    return QDir(modelRoot()).filePath("models/openai/whisper-large-v3/tokenizer.json");
}

QStringList requiredModelFiles()
{
    return {"config.json", "generation_config.json", "model.safetensors"};
}

QString completionMarker()
{
    return QDir(modelRoot()).filePath("download-complete.json");
}

bool isComplete()
{
    const auto marker = RegularFile::readBounded(completionMarker(), 1024 * 1024);
    if (!std::holds_alternative<QByteArray>(marker))
        return false;
    const QJsonObject files =
        QJsonDocument::fromJson(std::get<QByteArray>(marker)).object().value("files").toObject();
    for (const QString &path : expectedFiles()) {
        const QJsonObject entry = files.value(relative(path)).toObject();
        const QFileInfo info(path);
        if (entry.isEmpty() || !info.isFile() ||
            info.size() != static_cast<qint64>(entry.value("size").toDouble(-1)))
            return false;
    }
    return true;
}

void writeMarker(const std::vector<Entry> &entries)
{
    QJsonObject files;
    for (const Entry &entry : entries)
        files.insert(relative(entry.path),
                     QJsonObject{{"size", static_cast<double>(entry.size)},
                                 {"sha256", QString::fromLatin1(entry.sha256)}});
    QDir().mkpath(modelRoot());
    if (writeFileAtomically(completionMarker(),
                            QJsonDocument(QJsonObject{{"files", files}}).toJson()))
        throw std::runtime_error("cannot write the completion marker");
}

void removeMarker()
{
    QFile::remove(completionMarker());
}

Entry describe(const QString &path)
{
    QFile file(path);
    Entry entry{path, 0, {}};
    if (!file.open(QIODevice::ReadOnly))
        return entry;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    entry.size = file.size();
    entry.sha256 = hash.result().toHex();
    return entry;
}

} // namespace WhisperModelFiles
