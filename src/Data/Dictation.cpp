#include "Data/Dictation.h"

#include "Data/DeviceIdentity.h"
#include "Data/Sql.h"

DictationStatus dictationStatus(const QString &raw)
{
    return fromRawValue<DictationStatus>(raw).value_or(DictationStatus::completed);
}

DictationSource dictationSource(const QString &raw)
{
    return fromRawValue<DictationSource>(raw).value_or(DictationSource::dictation);
}

Dictation Dictation::make(const DictationRecord &record, const QDateTime &now)
{
    Dictation row;
    row.id = record.id;
    row.apply(record, now);
    return row;
}

void Dictation::apply(const DictationRecord &record, const QDateTime &now)
{
    createdAt = record.createdAt;
    text = record.text;
    enhancedText = record.enhancedText;
    status = rawValue(record.status);
    errorMessage = record.errorMessage;
    source = rawValue(record.source);
    audioDuration = record.audioDuration;
    audioFileName = record.audioFileName;
    language = record.language;
    modelName = record.modelName;
    transcriptionMs = record.transcriptionMs;
    enhancementModel = record.enhancementModel;
    enhancementMs = record.enhancementMs;
    enhancementMode = record.enhancementMode;
    enhancementNote = record.enhancementNote;
    wordCount = record.wordCount;
    touch(now);
}

void Dictation::applyEnhancement(const DictationRecord &record, const QDateTime &now)
{
    enhancedText = record.enhancedText;
    enhancementModel = record.enhancementModel;
    enhancementMs = record.enhancementMs;
    enhancementMode = record.enhancementMode;
    enhancementNote = record.enhancementNote;
    touch(now);
}

void Dictation::touch(const QDateTime &now)
{
    updatedAt = now;
    deviceID = DeviceIdentity::current();
}

DictationRecord Dictation::record() const
{
    DictationRecord record;
    record.id = id;
    record.createdAt = createdAt;
    record.text = text;
    record.enhancedText = enhancedText;
    record.status = dictationStatus(status);
    record.errorMessage = errorMessage;
    record.source = dictationSource(source);
    record.audioDuration = audioDuration;
    record.audioFileName = audioFileName;
    record.language = language;
    record.modelName = modelName;
    record.transcriptionMs = transcriptionMs;
    record.enhancementModel = enhancementModel;
    record.enhancementMs = enhancementMs;
    record.enhancementMode = enhancementMode;
    record.enhancementNote = enhancementNote;
    record.wordCount = wordCount;
    return record;
}

QString Dictation::finalText() const
{
    return enhancedText.value_or(text);
}

Dictation Dictation::read(const Sql::Statement &row, int first)
{
    Dictation d;
    int c = first;
    d.id = row.uuid(c++);
    d.createdAt = row.date(c++);
    d.text = row.text(c++);
    d.enhancedText = row.optionalText(c++);
    d.status = row.text(c++);
    d.errorMessage = row.optionalText(c++);
    d.source = row.text(c++);
    d.audioDuration = row.real(c++);
    d.audioFileName = row.optionalText(c++);
    d.language = row.optionalText(c++);
    d.modelName = row.optionalText(c++);
    d.transcriptionMs = row.optionalInteger(c++);
    d.enhancementModel = row.optionalText(c++);
    d.enhancementMs = row.optionalInteger(c++);
    d.enhancementMode = row.optionalText(c++);
    d.enhancementNote = row.optionalText(c++);
    d.wordCount = int(row.integer(c++));
    d.updatedAt = row.date(c++);
    d.deviceID = row.text(c++);
    return d;
}

void Dictation::bind(Sql::Statement &statement) const
{
    statement.bind(1, id);
    statement.bind(2, createdAt);
    statement.bind(3, text);
    statement.bind(4, enhancedText);
    statement.bind(5, status);
    statement.bind(6, errorMessage);
    statement.bind(7, source);
    statement.bind(8, audioDuration);
    statement.bind(9, audioFileName);
    statement.bind(10, language);
    statement.bind(11, modelName);
    statement.bind(12, transcriptionMs);
    statement.bind(13, enhancementModel);
    statement.bind(14, enhancementMs);
    statement.bind(15, enhancementMode);
    statement.bind(16, enhancementNote);
    statement.bind(17, wordCount);
    statement.bind(18, updatedAt);
    statement.bind(19, deviceID);
}

UsageStat UsageStat::of(const DictationRecord &record)
{
    return {record.id, record.createdAt, record.wordCount, record.audioDuration,
            rawValue(record.source)};
}
