#pragma once

#include "Data/Sql.h"

#include <QString>

#include <memory>

// An opened store: one SQLite connection over "Velmora.store", or over
// memory. The Database built over it is the only code that uses it.
using ModelContainer = std::shared_ptr<Sql::Connection>;

// The store's schema and the three ways to open it.
namespace Store {

// PRAGMA user_version of a store this build writes.
constexpr int schemaVersion = 2;

// Held in memory only; nothing is kept after the process ends.
ModelContainer makeInMemoryContainer();

// Read-write at `path`, creating its parent folders and the file; brings an
// older schema up to date. Throws StoreError, and then has changed nothing:
// only a store of ours, an empty file or none is opened for writing; what
// the file is is decided read-only first.
ModelContainer openContainer(const QString &path);

struct Opened
{
    ModelContainer container;
    bool isFallback = false;
};

// The application's store: the data folders, then openContainer(); on any
// failure an in-memory store with an error log line. Never throws.
Opened makeContainer(const QString &path);

// Read-only over an existing file, for the separate assistant process.
// Throws StoreError (noSuchFile when there is no file; nothing is created).
// On a read-only or full disk, where SQLite cannot make the files a reader
// of the log needs, a store no process has open is read as an unchanging
// file.
ModelContainer openReadOnlyContainer(const QString &path);

// Whether the file at `path` is a store this build reads, decided by a look
// that changes nothing (SqliteFileLook). False for a missing or empty file.
bool holdsAStore(const QString &path);

// Whether some process may have the SQLite file at `path` open, or its log
// holds changes not yet in the file: then it must never be read as an
// unchanging file.
bool isOpenElsewhere(const QString &path);
// The name SQLite opens `path` by as an unchanging file: read-only, with
// no lock and no shared-memory file (needs SQLITE_OPEN_URI).
QByteArray unchangingFileName(const QString &path);

// Why the folder of `path` takes no new data.
enum class DiskState { writable, readOnly, full };
DiskState diskState(const QString &path);

} // namespace Store
