#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace Whisper {

// The JSON object of one of a model's small files (configurations,
// tokenizer), or nothing when the path is not a readable regular file of at
// most 64 MiB or does not hold a JSON object. `missing` tells the two apart.
std::optional<QJsonObject> readModelJson(const QString &path, bool *missing = nullptr);

} // namespace Whisper
