/*
 * Wraps SQLite so that failures of opening, preparing, stepping and executing surface as
 * StoreError and prepared statements are reused. A Statement borrows its handle from the
 * Connection, is bound, stepped and read, and returns the handle when destroyed; Transaction
 * brackets writes on the same connection. Both hold the Connection by reference, so they must be
 * gone before it is. Column values are valid only after step() has returned true.
 */
#include "Data/Sql.h"

#include "Data/MeetingSearch.h"
#include "Data/Store.h"
#include "Data/StoreError.h"

#include <QTimeZone>

#include <sqlite3.h>

namespace Sql {

namespace {

// velmora_fold(text): the search fold, so that queries can match folded
// forms of columns that keep no folded copy.
void foldFunction(sqlite3_context *context, int, sqlite3_value **values)
{
    // NULL stays NULL, so a missing column value does not start to match as empty text.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *raw = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
    const QByteArray folded =
        MeetingSearch::fold(QString::fromUtf8(raw, sqlite3_value_bytes(values[0]))).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which die with the local array on return.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

int openFlags(Connection::Mode mode)
{
    switch (mode) {
    case Connection::Mode::readWrite:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    case Connection::Mode::readOnly:
        return SQLITE_OPEN_READONLY;
    case Connection::Mode::unchanging:
        return SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    case Connection::Mode::inMemory:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY;
    }
    return SQLITE_OPEN_READONLY;
}

// The name has to fit the flags from openFlags: the unchanging mode opens with SQLITE_OPEN_URI and
// takes its name from Store, while the in-memory mode ignores the path.
QByteArray openName(const QString &path, Connection::Mode mode)
{
    if (mode == Connection::Mode::inMemory)
        return QByteArrayLiteral(":memory:");
    if (mode == Connection::Mode::unchanging)
        return Store::unchangingFileName(path);
    return path.toUtf8();
}

} // namespace

Connection::Connection(const QString &path, Mode mode)
    : m_path(path)
    , m_mode(mode)
{
    const QByteArray name = openName(path, mode);
    const int code = sqlite3_open_v2(name.constData(), &m_db, openFlags(mode), nullptr);
    if (code != SQLITE_OK) {
        const QString message = QStringLiteral("Opening %1 failed: %2")
                                    .arg(path, QString::fromUtf8(sqlite3_errstr(code)));
        // SQLite usually hands out a handle even when opening fails. It is closed here because the
        // destructor does not run for a constructor that throws.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError(StoreError::Kind::sqlite, message, code);
    }
    // Later errors then carry the detailed code, such as which kind of busy or I/O failure it was,
    // into StoreError.
    sqlite3_extended_result_codes(m_db, 1);
    // A locked database is retried for up to 10 s before a call fails as busy.
    sqlite3_busy_timeout(m_db, 10000);
    sqlite3_create_function_v2(m_db, "velmora_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               foldFunction, nullptr, nullptr, nullptr);
}

Connection::~Connection()
{
    // Statements must be finalized first: sqlite3_close refuses to close a connection that still
    // has some. Borrowed ones are not in the cache, hence the rule that each Statement ends before
    // its Connection.
    for (auto &[sql, statement] : m_cache) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(m_db);
}

// The message is the connection's latest error, so this has to be called before any other SQLite
// call on it.
void Connection::fail(const char *what, int code) const
{
    throw StoreError(StoreError::Kind::sqlite,
                     QStringLiteral("%1 failed: %2")
                         .arg(QString::fromUtf8(what), QString::fromUtf8(sqlite3_errmsg(m_db))),
                     code);
}

// The text may hold several statements separated by semicolons. They run in order up to the first
// failure; outside a transaction, the ones before it stay applied.
void Connection::execute(const char *sql)
{
    char *error = nullptr;
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(code));
        sqlite3_free(error);
        throw StoreError(StoreError::Kind::sqlite,
                         QStringLiteral("Statement failed: %1").arg(message), code);
    }
}

// Gives 0 when there is no row and also when the value is NULL, so a caller cannot tell these from
// a stored 0.
qint64 Connection::queryInteger(const char *sql)
{
    Statement statement(*this, sql);
    return statement.step() ? statement.integer(0) : 0;
}

// Takes the statement out of the cache while it is in use, so two live Statements with the same
// text get separate handles. The cache is keyed by the address of the text, not its characters,
// which is why the text must be constant and stay in place.
sqlite3_stmt *Connection::borrow(const char *sql)
{
    if (const auto found = m_cache.find(sql); found != m_cache.end()) {
        sqlite3_stmt *statement = found->second;
        m_cache.erase(found);
        return statement;
    }
    sqlite3_stmt *statement = nullptr;
    const int code =
        sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK) {
        fail("Prepare", code);
    }
    return statement;
}

void Connection::giveBack(const char *sql, sqlite3_stmt *statement)
{
    // Reset ends the statement's read or write, and clearing the bindings keeps one user's values
    // from reaching the next. The reset's return code only repeats a failure step() has already
    // thrown.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!m_cache.emplace(sql, statement).second) {
        sqlite3_finalize(statement); // a nested borrow of the same text
    }
}

Statement::Statement(Connection &connection, const char *sql)
    : m_connection(connection)
    , m_sql(sql)
    , m_statement(connection.borrow(sql))
{}

Statement::~Statement()
{
    m_connection.giveBack(m_sql, m_statement);
}

Statement &Statement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement &Statement::bind(int index, const std::optional<QString> &value)
{
    return value ? bind(index, *value) : bindNull(index);
}

Statement &Statement::bind(int index, const QByteArray &value)
{
    sqlite3_bind_blob(m_statement, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    return *this;
}

// The same form as SqlIds::text. SQLite compares text case-sensitively by default, so a lower-case
// id would miss its row.
Statement &Statement::bind(int index, const QUuid &value)
{
    return bind(index, value.toString(QUuid::WithoutBraces).toUpper());
}

Statement &Statement::bind(int index, const QDateTime &value)
{
    return bind(index, value.toMSecsSinceEpoch());
}

Statement &Statement::bind(int index, double value)
{
    sqlite3_bind_double(m_statement, index, value);
    return *this;
}

Statement &Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

Statement &Statement::bind(int index, const std::optional<qint64> &value)
{
    return value ? bind(index, *value) : bindNull(index);
}

Statement &Statement::bindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
    return *this;
}

// The last line does not return: fail() throws, so every path either gives a result or leaves by
// exception.
bool Statement::step()
{
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    m_connection.fail("Step", code);
}

void Statement::run()
{
    while (step()) {
    }
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

// NULL becomes a null QString; optionalText keeps it apart from empty text. The pointer is fetched
// before the byte count because the fetch may convert the value to UTF-8, which sets the length.
QString Statement::text(int column) const
{
    const auto *raw = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return raw ? QString::fromUtf8(raw, sqlite3_column_bytes(m_statement, column)) : QString();
}

std::optional<QString> Statement::optionalText(int column) const
{
    if (isNull(column)) {
        return std::nullopt;
    }
    return text(column);
}

QByteArray Statement::blob(int column) const
{
    const auto *raw = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    return raw ? QByteArray(raw, sqlite3_column_bytes(m_statement, column)) : QByteArray();
}

QUuid Statement::uuid(int column) const
{
    return QUuid::fromString(text(column));
}

QDateTime Statement::date(int column) const
{
    return QDateTime::fromMSecsSinceEpoch(integer(column), Qt::UTC);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::optional<qint64> Statement::optionalInteger(int column) const
{
    if (isNull(column)) {
        return std::nullopt;
    }
    return integer(column);
}

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
{
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not at
    // the first change halfway through.
    m_connection.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (m_open) {
        // Calls SQLite directly because execute() throws, which a destructor must not do, least of
        // all while another exception unwinds.
        sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit()
{
    m_connection.execute("COMMIT");
    // Reached only when COMMIT succeeded; if it throws, the transaction still counts as open and
    // the destructor rolls back.
    m_open = false;
}

} // namespace Sql
