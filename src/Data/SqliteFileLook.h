#pragma once

#include "Data/Sql.h"

#include <QString>

#include <memory>

// A look at an existing SQLite file before anyone opens it for writing,
// to decide what the file is. The look writes nothing to the file and makes
// no log, shared-memory or journal file beside it: while no process has the
// file open it is read as an unchanging file; otherwise the files a reader
// of the log needs are already there.
namespace SqliteFileLook {

// A read-only connection for the look, used and closed by its caller on one
// thread. Throws StoreError when the file cannot be opened.
std::unique_ptr<Sql::Connection> open(const QString &path);

// Whether the file names no owner: its application id is 0, as every file
// this program makes leaves it.
bool hasNoOwner(Sql::Connection &connection);

// Whether a table or virtual table of that name is in the file's schema.
bool hasTable(Sql::Connection &connection, const char *name);

} // namespace SqliteFileLook
