#pragma once

#include <QString>
#include <QtGlobal>

// Routes Qt's messages to the system journal, with the category and level as
// structured fields, when a journal is reachable; to standard error otherwise.
namespace SystemLog {

enum class Sink { journal, standardError };

// Installs the message handler for the whole process and returns where
// messages go from now on.
Sink install();

// The line written to standard error for one message: "[category] level: text".
QString formatLine(QtMsgType type, const char *category, const QString &message);

} // namespace SystemLog
