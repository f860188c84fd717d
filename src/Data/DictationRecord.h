#pragma once

#include "Support/RawValue.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

struct EnhancementOutcome;

enum class DictationStatus { completed, failed };
enum class DictationSource { dictation, file, imported };

template<>
struct RawValues<DictationStatus>
{
    static constexpr std::array<std::pair<DictationStatus, const char *>, 2> table{{
        {DictationStatus::completed, "completed"},
        {DictationStatus::failed, "failed"},
    }};
};

template<>
struct RawValues<DictationSource>
{
    static constexpr std::array<std::pair<DictationSource, const char *>, 3> table{{
        {DictationSource::dictation, "dictation"},
        {DictationSource::file, "file"},
        {DictationSource::imported, "imported"},
    }};
};

// Stored texts read leniently: anything but "failed" is completed, anything
// but "file" or "imported" is a dictation.
DictationStatus dictationStatus(const QString &raw);
DictationSource dictationSource(const QString &raw);

// One history entry as it crosses the store's boundary.
struct DictationRecord
{
    QUuid id = QUuid::createUuid();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QString text;
    std::optional<QString> enhancedText;
    DictationStatus status = DictationStatus::completed;
    std::optional<QString> errorMessage;
    DictationSource source = DictationSource::dictation;
    double audioDuration = 0;
    std::optional<QString> audioFileName;
    std::optional<QString> language;
    std::optional<QString> modelName;
    std::optional<qint64> transcriptionMs;
    std::optional<QString> enhancementModel;
    std::optional<qint64> enhancementMs;
    std::optional<QString> enhancementMode;
    std::optional<QString> enhancementNote;
    int wordCount = 0;

    // Takes the outcome of running the mode named `mode` over the text.
    void applyEnhancement(const EnhancementOutcome &outcome, const QString &mode);

    bool operator==(const DictationRecord &) const = default;
};
