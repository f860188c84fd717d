#pragma once

#include "Data/NoteRecord.h"
#include "Transcription/FileTranscriptionQueue.h"

#include <functional>
#include <memory>

class AppSettings;
class Database;

// The two ways the application fills a file queue's services: files that
// become history entries (the file page) and files that become notes.
namespace FileTranscriptionWiring {

using Vocabulary = std::function<QStringList()>;
using Clean = std::function<QString(const QString &, const std::optional<QString> &)>;

// History entries, upserted by id so that a retry replaces its earlier row.
// `persistsHistory` is false when the store runs in memory.
FileTranscriptionQueue::Services history(AppSettings &settings,
                                         std::shared_ptr<TranscriptionRouting> router,
                                         Vocabulary vocabulary, Clean clean,
                                         std::shared_ptr<Database> database,
                                         std::function<void()> didSave, bool persistsHistory);

// Notes in the "Notes" folder; always stored. `onCreated` hears of every
// completed import (not of failed ones).
FileTranscriptionQueue::Services
notes(AppSettings &settings, std::shared_ptr<TranscriptionRouting> router, Vocabulary vocabulary,
      Clean clean, std::shared_ptr<Database> database, std::function<void()> didSave,
      std::function<void(QUuid)> onCreated);

// The note an imported file's record becomes.
NoteRecord importedNote(const DictationRecord &record);

} // namespace FileTranscriptionWiring
