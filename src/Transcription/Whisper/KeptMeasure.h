#pragma once

#include <QJsonValue>
#include <QString>

#include <string>

namespace Whisper::KeptMeasure {

// What was measured once on a processor, kept in a small JSON file under a
// key naming it, beside what the file keeps under other keys. Undefined when
// absent or unreadable.
QJsonValue read(const QString &file, const std::string &key);
void write(const QString &file, const std::string &key, const QJsonValue &value);

// This processor's model name and a digest of its flags, for such keys.
std::string processorName();

} // namespace Whisper::KeptMeasure
