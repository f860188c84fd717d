#pragma once

#include "Data/DictationRecord.h"

namespace Sql {
class Statement;
}

// The stored row of one history entry. Rows live only inside the Database.
struct Dictation
{
    QUuid id = QUuid::createUuid();
    QDateTime createdAt;
    QString text;
    std::optional<QString> enhancedText;
    QString status = QStringLiteral("completed");
    std::optional<QString> errorMessage;
    QString source = QStringLiteral("dictation");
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
    QDateTime updatedAt;
    QString deviceID;

    // A new row holding every field of the record, stamped at `now`.
    static Dictation make(const DictationRecord &record, const QDateTime &now);
    // Every field but the id, then touch().
    void apply(const DictationRecord &record, const QDateTime &now);
    // Only the five enhancement fields, then touch().
    void applyEnhancement(const DictationRecord &record, const QDateTime &now);
    void touch(const QDateTime &now);

    DictationRecord record() const;
    // The enhanced text when present (even empty), else the text.
    QString finalText() const;

    // Columns in declaration order, starting at `first`.
    static Dictation read(const Sql::Statement &row, int first = 0);
    // Binds every column in declaration order as parameters 1 to 19.
    void bind(Sql::Statement &statement) const;
};

// The usage counted for one completed dictation; never changed or deleted.
struct UsageStat
{
    QUuid dictationID;
    QDateTime createdAt;
    int wordCount = 0;
    double audioDuration = 0;
    QString source = QStringLiteral("dictation");

    static UsageStat of(const DictationRecord &record);
};
