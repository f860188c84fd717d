/*
 * Works out where the model's files live and whether a download of them is complete. Paths derive
 * from the data directory and the chosen repository, so choosing another checkpoint changes folder
 * and marker together. Completeness rests on the marker: it is removed before a download, written
 * after it, and compared with the files on disk by isComplete. The marker's keys are paths
 * relative to the model root, made by one helper for both writing and reading.
 */
#include "Transcription/WhisperModelFiles.h"

#include "App/Base/AppPaths.h"
#include "Support/AtomicFile.h"
#include "Support/RegularFile.h"
#include "Transcription/Whisper/HubDownload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace WhisperModelFiles {
namespace {

// Relative keys such as "models/a/b/config.json" stay valid when the data directory moves.
QString relative(const QString &path)
{
    return QDir(modelRoot()).relativeFilePath(path);
}

// The tokenizer is listed apart because its repository, and so its folder, can differ from the
// model's.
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

QString repository()
{
    // Two components, each beginning with a letter or digit (never "." or
    // ".."), of letters, digits, '-', '_' and '.': the name stays below the root.
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,95}/[A-Za-z0-9][A-Za-z0-9._-]{0,95}$"));
    const QString named = qEnvironmentVariable("VELMORA_WHISPER_REPOSITORY").trimmed();
    // A name that does not fit falls back to the product's repository without an error: "../x"
    // fails on its first character, "a/b/c" on its second slash.
    return plain.match(named).hasMatch() ? named : QString::fromLatin1(productRepository);
}

// A checkpoint named through the environment must bring its own tokenizer.json; only the product's
// checkpoint takes it from a separate repository.
QString tokenizerRepository()
{
    const QString checkpoint = repository();
    return checkpoint == QLatin1String(productRepository)
               ? QString::fromLatin1(productTokenizerRepository)
               : checkpoint;
}

QString modelFolder()
{
    return QDir(modelRoot()).filePath(QStringLiteral("models/") + repository());
}

QString tokenizerFile()
{
    return QDir(modelRoot())
        .filePath(QStringLiteral("models/") + tokenizerRepository() +
                  QStringLiteral("/tokenizer.json"));
}

QStringList requiredModelFiles()
{
    return {"config.json", "generation_config.json", "model.safetensors"};
}

// Each other checkpoint has its own marker, so that one download does not vouch for another: "a/b"
// gives "download-complete.a.b.json".
QString completionMarker()
{
    const QString checkpoint = repository();
    if (checkpoint == QLatin1String(productRepository))
        return QDir(modelRoot()).filePath("download-complete.json");
    return QDir(modelRoot())
        .filePath(QStringLiteral("download-complete.") + QString(checkpoint).replace(u'/', u'.') +
                  QStringLiteral(".json"));
}

// Compares existence and size only, which avoids reading the large weights. A missing, oversized
// or unparsable marker counts as incomplete.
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
        // A missing size reads as -1, which no file can have.
        if (entry.isEmpty() || !info.isFile() ||
            info.size() != static_cast<qint64>(entry.value("size").toDouble(-1)))
            return false;
    }
    return true;
}

double downloadedShare()
{
    qint64 have = 0;
    qint64 total = 0;
    bool weightsKnown = false;
    for (const QString &path : expectedFiles()) {
        const QFileInfo done(path);
        qint64 fileHave = 0;
        qint64 fileSize = 0;
        // A partial file takes precedence over a finished one at the same path.
        if (const auto part = Whisper::partialFile(path)) {
            fileHave = part->have;
            fileSize = part->size;
        } else if (done.isFile()) {
            fileHave = fileSize = done.size();
        } else {
            continue;
        }
        have += fileHave;
        total += fileSize;
        weightsKnown = weightsKnown || done.fileName() == QLatin1String("model.safetensors");
    }
    // Without the weights, a finished 2,000-byte config alone would read as 2,000 / 2,000, a full
    // download. With 600 of 1,000 bytes of weights added, the share is 2,600 / 3,000, about 0.87.
    return weightsKnown && total > 0 ? std::min(1.0, double(have) / double(total)) : 0.0;
}

void writeMarker(const std::vector<Entry> &entries)
{
    QJsonObject files;
    for (const Entry &entry : entries)
        files.insert(relative(entry.path),
                     QJsonObject{{"size", static_cast<double>(entry.size)},
                                 {"sha256", QString::fromLatin1(entry.sha256)}});
    QDir().mkpath(modelRoot());
    // A true result here means the write failed.
    if (writeFileAtomically(completionMarker(),
                            QJsonDocument(QJsonObject{{"files", files}}).toJson()))
        throw std::runtime_error("cannot write the completion marker");
}

// A marker that is already absent is fine; the result is ignored.
void removeMarker()
{
    QFile::remove(completionMarker());
}

// Reads the whole file to hash it. A file that cannot be opened gives size 0 and an empty hash,
// not an exception.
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
