#pragma once

#include <QString>
#include <QtGlobal>

// Routes Qt's messages to the system journal, with the category and level as
// structured fields, when a journal is reachable; to standard error otherwise.
namespace SystemLog {

enum class Sink { journal, standardError };

// The journal's socket on a systemd machine.
QString defaultJournalSocket();

// Installs the message handler for the whole process and returns where
// messages go from now on: the journal when `journalSocket` accepts a
// connection (and VELMORA_LOG_STDERR is unset), else standard error.
Sink install(const QString &journalSocket = defaultJournalSocket());

// The line written to standard error for one message: "[category] level: text".
QString formatLine(QtMsgType type, const char *category, const QString &message);

} // namespace SystemLog
