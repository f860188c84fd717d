#pragma once

#include "Data/NoteRecord.h"

namespace Sql {
class Statement;
}

// The stored row of one note. Rows live only inside the Database.
struct Note
{
    QUuid id = QUuid::createUuid();
    QDateTime createdAt;
    QDateTime updatedAt;
    QString deviceID;
    QString title;
    QString body;
    std::optional<QString> originalBody;
    std::optional<QString> audioFileName;
    double audioDuration = 0;
    std::optional<QString> language;
    std::optional<QString> transcriptModel;
    std::optional<QString> transcriptError;
    std::optional<QString> aiMode;
    QString searchText;

    // Id and creation time from the record, the rest through apply().
    static Note make(const NoteRecord &record, const QDateTime &now);
    // Every editable field, a fresh search text and the change stamp; the
    // record's id, createdAt and updatedAt are not used.
    void apply(const NoteRecord &record, const QDateTime &now);
    NoteRecord record() const;

    static QString searchTextOf(const QString &title, const QString &body);

    static Note read(const Sql::Statement &row, int first = 0);
    // Every column in declaration order as parameters 1 to 14.
    void bind(Sql::Statement &statement) const;
};
