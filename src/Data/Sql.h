#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// A thin layer over one SQLite connection. Statements are constant text
// prepared once per connection; every value goes in as a bound parameter.
namespace Sql {

class Connection;

// A prepared statement borrowed from the connection's cache; reset and
// cleared when the borrow ends.
class Statement
{
public:
    Statement(Connection &connection, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters are numbered from 1.
    Statement &bind(int index, const QString &value);
    Statement &bind(int index, const std::optional<QString> &value);
    Statement &bind(int index, const QByteArray &value);
    Statement &bind(int index, const QUuid &value);
    Statement &bind(int index, const QDateTime &value);
    Statement &bind(int index, double value);
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, int value) { return bind(index, qint64(value)); }
    Statement &bind(int index, bool value) { return bind(index, qint64(value ? 1 : 0)); }
    Statement &bind(int index, const std::optional<qint64> &value);
    Statement &bindNull(int index);

    // Advances to the next row; false when done. Throws StoreError on failure.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    // Columns are numbered from 0.
    bool isNull(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    QByteArray blob(int column) const;
    QUuid uuid(int column) const;
    QDateTime date(int column) const;
    double real(int column) const;
    qint64 integer(int column) const;
    std::optional<qint64> optionalInteger(int column) const;
    bool flag(int column) const { return integer(column) != 0; }

private:
    Connection &m_connection;
    const char *m_sql;
    sqlite3_stmt *m_statement;
};

class Connection
{
public:
    // `unchanging`: read-only with SQLite's immutable flag, which reads the
    // file alone, with no lock and no shared-memory file beside it; only
    // for a file no other process has open.
    enum class Mode { readWrite, readOnly, unchanging, inMemory };

    // Opens (and for readWrite creates) the database; throws StoreError.
    Connection(const QString &path, Mode mode);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    Mode mode() const { return m_mode; }
    bool isReadOnly() const { return m_mode == Mode::readOnly || m_mode == Mode::unchanging; }
    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    // Runs constant statements that take no parameters (schema, pragmas).
    void execute(const char *sql);
    // The first column of the first row of a constant query.
    qint64 queryInteger(const char *sql);
    [[noreturn]] void fail(const char *what, int code) const;

private:
    friend class Statement;
    sqlite3_stmt *borrow(const char *sql);
    void giveBack(const char *sql, sqlite3_stmt *statement);

    QString m_path;
    Mode m_mode;
    sqlite3 *m_db = nullptr;
    std::unordered_map<const char *, sqlite3_stmt *> m_cache;
};

// One write: begun immediately, rolled back when left without commit(), so a
// failed operation never leaves half its changes for a later one to commit.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &m_connection;
    bool m_open = true;
};

} // namespace Sql
