/*
 * Defines the plain, comparable form in which a note passes between the store and its callers.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One text or voice note as it crosses the store's boundary.
struct NoteRecord
{
    QUuid id = QUuid::createUuid();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QDateTime updatedAt = QDateTime::currentDateTimeUtc();
    QString title;
    QString body;
    std::optional<QString> originalBody;
    std::optional<QString> audioFileName;
    double audioDuration = 0;
    std::optional<QString> language;
    std::optional<QString> transcriptModel;
    std::optional<QString> transcriptError;
    std::optional<QString> aiMode;

    // Compares updatedAt too, so a note read back after a save can differ from the record that was
    // saved, its text being equal.
    bool operator==(const NoteRecord &) const = default;
};
