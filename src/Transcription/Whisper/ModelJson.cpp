#include "Transcription/Whisper/ModelJson.h"

#include "Support/RegularFile.h"

#include <QJsonDocument>

namespace Whisper {

std::optional<QJsonObject> readModelJson(const QString &path, bool *missing)
{
    // The largest tokenizer is a few MiB; a larger file is not one of ours.
    constexpr qint64 largest = qint64(64) << 20;
    RegularFile file(path);
    if (missing)
        *missing = !file.isOpen();
    const std::optional<QByteArray> bytes = file.readAll(largest);
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace Whisper
