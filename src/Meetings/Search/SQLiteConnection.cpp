/*
 * Wraps SQLite calls so that failures surface as exceptions and handles are released by
 * destructors. A caller gets a statement from statement(), binds its parameters, steps through the
 * rows, reads the columns and resets it; integer() and text() do all of that for a single value.
 * Statements report errors through the connection they refer to, so they must not outlive it.
 */
#include "Meetings/Search/SQLiteConnection.h"

#include <sqlite3.h>

// The base class is built before the members, so the text for what() is formatted while
// failureMessage is still whole; only then is it moved into message.
SQLiteConnection::Failure::Failure(int failureCode, QString failureMessage)
    : std::runtime_error(
          QStringLiteral("SQLite %1: %2").arg(failureCode).arg(failureMessage).toStdString())
    , code(failureCode)
    , message(std::move(failureMessage))
{}

QString SQLiteConnection::Failure::description() const
{
    return QStringLiteral("SQLite %1: %2").arg(code).arg(message);
}

SQLiteStatement::SQLiteStatement(sqlite3_stmt *pointer, SQLiteConnection &connection)
    : m_pointer(pointer)
    , m_connection(connection)
{}

SQLiteStatement::~SQLiteStatement()
{
    sqlite3_finalize(m_pointer);
}

// Must directly follow the call whose result it gets: the message is read from the connection,
// where a later call can replace it.
void SQLiteStatement::check(int result) const
{
    if (result != SQLITE_OK) {
        throw SQLiteConnection::Failure(result, m_connection.errorMessage());
    }
}

void SQLiteStatement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone when this
    // method returns. Parameter indexes start at 1, while column indexes start at 0.
    check(sqlite3_bind_text(m_pointer, index, utf8.constData(), static_cast<int>(utf8.size()),
                            SQLITE_TRANSIENT));
}

void SQLiteStatement::bindText(int index, const QByteArray &utf8)
{
    check(sqlite3_bind_text(m_pointer, index, utf8.constData(), static_cast<int>(utf8.size()),
                            SQLITE_TRANSIENT));
}

void SQLiteStatement::bindBlob(int index, const QByteArray &bytes)
{
    // An empty array is bound as a blob of length zero, not as NULL, because constData() gives a
    // pointer even then. The NOT NULL rows column of the postings table relies on this for emptied
    // blocks.
    check(sqlite3_bind_blob(m_pointer, index, bytes.constData(), static_cast<int>(bytes.size()),
                            SQLITE_TRANSIENT));
}

void SQLiteStatement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_pointer, index, value));
}

void SQLiteStatement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_pointer, index, value));
}

bool SQLiteStatement::step()
{
    const int result = sqlite3_step(m_pointer);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    throw SQLiteConnection::Failure(result, m_connection.errorMessage());
}

// Ends a read that was not stepped to its end, which could otherwise keep its lock. The result of
// sqlite3_reset is ignored because it only repeats an error step() has already thrown. Clearing
// the bindings makes a parameter the next user leaves out read as NULL, not as the old value.
void SQLiteStatement::reset()
{
    sqlite3_reset(m_pointer);
    sqlite3_clear_bindings(m_pointer);
}

QString SQLiteStatement::columnText(int column) const
{
    // The text is fetched before its length, so that the length counts the UTF-8 form. The result
    // is a copy, since SQLite's pointer does not survive the next step or reset. NULL gives a null
    // string.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_pointer, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_pointer, column)) : QString();
}

QByteArray SQLiteStatement::columnBlob(int column) const
{
    // SQLite returns no pointer for a blob of length zero either, so NULL and an empty blob both
    // read as an empty array.
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_pointer, column));
    return bytes ? QByteArray(bytes, sqlite3_column_bytes(m_pointer, column)) : QByteArray();
}

double SQLiteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(m_pointer, column);
}

qint64 SQLiteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_pointer, column);
}

SQLiteConnection::SQLiteConnection(const std::optional<QString> &path, bool readOnly)
{
    const QByteArray name = path ? path->toUtf8() : QByteArrayLiteral(":memory:");
    // Read-only opening takes a "file:" name too, for an unchanging file.
    const int flags = readOnly ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI)
                               : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    sqlite3 *handle = nullptr;
    const int result = sqlite3_open_v2(name.constData(), &handle, flags, nullptr);
    // A failed open usually still yields a handle, which holds the message and must be closed. The
    // message is therefore copied first, and the close happens here because the destructor does
    // not run when the constructor throws.
    if (result != SQLITE_OK || !handle) {
        const QString message =
            handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("open failed");
        sqlite3_close_v2(handle);
        throw Failure(result, message);
    }
    // Waits up to 2000 milliseconds for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(handle, 2000);
    m_handle = handle;
}

SQLiteConnection::~SQLiteConnection()
{
    m_cache.clear(); // finalizes every statement before the close
    sqlite3_close_v2(m_handle);
}

QString SQLiteConnection::errorMessage() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_handle));
}

// Runs several statements in one text, as schema scripts need, and stops at the first error.
// Outside a transaction, those that ran before it keep their effect.
void SQLiteConnection::execute(const QString &sql)
{
    const int result = sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        throw Failure(result, errorMessage());
    }
}

// The reference stays valid as long as the connection, since entries leave the cache only in the
// destructor. Equal text gives the same object, so asking for it again while still stepping
// through its rows restarts that walk and drops its bindings.
SQLiteStatement &SQLiteConnection::statement(const QString &sql)
{
    if (const auto it = m_cache.find(sql); it != m_cache.end()) {
        it->second->reset();
        return *it->second;
    }
    sqlite3_stmt *pointer = nullptr;
    const int result =
        sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &pointer, nullptr);
    if (result != SQLITE_OK || !pointer) {
        throw Failure(result, errorMessage());
    }
    // The cache entry is made only after preparing succeeded, so a failed text is prepared anew
    // next time.
    auto &slot = m_cache[sql];
    slot = std::make_unique<SQLiteStatement>(pointer, *this);
    return *slot;
}

// Gives 0 for no row as well as for a NULL or a stored 0. The statement is reset on the error path
// too, so a cached query is not left open.
qint64 SQLiteConnection::integer(const QString &sql)
{
    SQLiteStatement &query = statement(sql);
    try {
        const qint64 value = query.step() ? query.columnInt64(0) : 0;
        query.reset();
        return value;
    } catch (...) {
        query.reset();
        throw;
    }
}

// No row gives nothing, while a row holding NULL gives an empty string, so callers can tell the
// two apart.
std::optional<QString> SQLiteConnection::text(const QString &sql)
{
    SQLiteStatement &query = statement(sql);
    try {
        std::optional<QString> value;
        if (query.step()) {
            value = query.columnText(0); // NULL reads as empty text
            if (value->isNull()) {
                value = QString(QLatin1String(""));
            }
        }
        query.reset();
        return value;
    } catch (...) {
        query.reset();
        throw;
    }
}

// Read it right after the insert: the next successful insert into a table with rowids on this
// connection replaces it.
qint64 SQLiteConnection::lastInsertRowID() const
{
    return sqlite3_last_insert_rowid(m_handle);
}
