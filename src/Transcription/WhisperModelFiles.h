#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Where the on-device model lives and when it counts as complete: every file
// present with the size the completion marker (written last by a verified
// download) records for it.
namespace WhisperModelFiles {

// The product's checkpoint on the hub.
inline constexpr char productRepository[] = "openai/whisper-large-v3-turbo";
// Where the product's tokenizer comes from (the same vocabulary).
inline constexpr char productTokenizerRepository[] = "openai/whisper-large-v3";

// The hub repository of the checkpoint: the product's, unless
// VELMORA_WHISPER_REPOSITORY names another "owner/name" of the same layout
// (tests, benches, developer commands). A value that is not two plain path
// components names nothing and leaves the product's.
QString repository();
// The repository whose tokenizer.json goes with it: large-v3's for the
// product's, its own for any other.
QString tokenizerRepository();

// "WhisperModels" in the data folder.
QString modelRoot();
// The model root, "models", the repository's owner and name.
QString modelFolder();
// The model root, "models", the tokenizer repository, "tokenizer.json":
// "models/openai/whisper-large-v3/tokenizer.json" for the product's.
QString tokenizerFile();
// config.json, generation_config.json and model.safetensors, in this order.
QStringList requiredModelFiles();
// "download-complete.json" in the model root for the product's checkpoint;
// another's has its own, so that fetching one leaves the other complete.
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
// The share of the expected files' bytes on disk while they are not
// complete: files in place and the parts an unfinished download left, over
// the sizes recorded for them. 0 until the weights' size is known.
double downloadedShare();
// Records the verified files; written atomically, after the files themselves.
void writeMarker(const std::vector<Entry> &entries);
void removeMarker();
// Size and SHA-256 of a file on disk (for tests and for re-verifying).
Entry describe(const QString &path);

} // namespace WhisperModelFiles
