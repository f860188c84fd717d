#pragma once

#include "Support/UserError.h"
#include "Text/ReplacementRule.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>

#include <optional>
#include <stdexcept>

// The dictionary file could not be decoded (wrong type, bad id, not an object).
class DictionaryDecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The user dictionary: vocabulary, replacement rules and filler words, as
// kept in "dictionary.json".
struct DictionaryData
{
    // The largest dictionary file read: a hundred thousand rules take about
    // 15 MiB.
    static constexpr qint64 maximumFileSize = qint64(64) << 20;

    int version = 1;
    QStringList vocabulary;
    QList<ReplacementRule> replacements;
    QStringList fillerWords = defaultFillerWords();

    bool operator==(const DictionaryData &) const = default;

    static DictionaryData defaultData() { return {}; }
    static QStringList defaultFillerWords();

    // All four members, always.
    QJsonObject toJson() const;
    // Missing or null members take the defaults; throws DictionaryDecodeError.
    static DictionaryData fromJson(const QJsonObject &object);
    // Parses the bytes of a file; throws DictionaryDecodeError.
    static DictionaryData decode(const QByteArray &bytes);
};

size_t qHash(const DictionaryData &data, size_t seed = 0) noexcept;

// Why an import failed; `errorDescription()` is the text the user sees.
class DictionaryImportError : public std::exception, public UserError
{
    Q_DECLARE_TR_FUNCTIONS(DictionaryImportError)

public:
    enum class Kind { unreadable, invalidFormat, saveFailed };

    explicit DictionaryImportError(Kind kind)
        : m_kind(kind)
    {}
    Kind kind() const { return m_kind; }
    QString errorDescription() const;
    QString userMessage() const override { return errorDescription(); }
    QString logName() const override { return QString::fromUtf8(what()); }
    // English name for the log.
    const char *what() const noexcept override;

private:
    Kind m_kind;
};

// What an imported file offers, before it is merged.
struct DictionaryImportCandidates
{
    QStringList vocabulary;
    QList<ReplacementRule> rules;
    // Only when the file really holds "fillerWords".
    std::optional<QStringList> fillerWords;
    bool olderFormat = false;
};

namespace DictionaryImport {

// Recognises the current or the older format; throws DictionaryImportError
// (unreadable or invalidFormat).
DictionaryImportCandidates read(const QString &path);
// The same for bytes already read.
DictionaryImportCandidates parse(const QByteArray &bytes);
// Older trigger text: split at commas, each piece trimmed, empty pieces kept.
QStringList splitTriggers(const QString &text);

} // namespace DictionaryImport
