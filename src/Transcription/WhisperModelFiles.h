#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Where the on-device model lives and when it counts as complete: every file
// present with the size the completion marker (written last by a verified
// download) records for it.
namespace WhisperModelFiles {

// "WhisperModels" in the data folder.
QString modelRoot();
// The model root, "models", the repository's owner and name.
QString modelFolder();
// The model root, then "models/openai/whisper-large-v3/tokenizer.json".
QString tokenizerFile();
// config.json, generation_config.json and model.safetensors, in this order.
QStringList requiredModelFiles();
QString completionMarker();

struct Entry
{
    QString path; // absolute
    qint64 size = 0;
    QByteArray sha256; // lower-case hex
};

// True when the marker lists the three model files and the tokenizer and
// each exists with its recorded size; the first missing item ends the test.
bool isComplete();
// Records the verified files; written atomically, after the files themselves.
void writeMarker(const std::vector<Entry> &entries);
void removeMarker();
// Size and SHA-256 of a file on disk (for tests and for re-verifying).
Entry describe(const QString &path);

} // namespace WhisperModelFiles
