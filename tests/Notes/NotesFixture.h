#pragma once

#include "Data/DatabaseFixture.h"

#include "Data/NoteRecord.h"
#include "support/Await.h"

#include <optional>

// A store file holding the notes a test numbers: note `n` has fixedID(n)
// and was made on 4 March at 9 + n o'clock.
class NotesTest : public DatabaseTest
{
protected:
    NoteRecord note(int n, const QString &body, const QString &title = {})
    {
        NoteRecord record;
        record.id = fixedID(n);
        record.createdAt = at(4, 9 + n);
        record.updatedAt = record.createdAt;
        record.title = title;
        record.body = body;
        return record;
    }
    NoteRecord create(NoteRecord record)
    {
        TestAwait::run(database->createNote(record));
        return record;
    }
    std::optional<NoteRecord> stored(int n) { return TestAwait::run(database->note(fixedID(n))); }
};
