#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

class SQLiteConnection;

// One prepared statement, owned by its connection's cache.
class SQLiteStatement
{
public:
    SQLiteStatement(sqlite3_stmt *pointer, SQLiteConnection &connection);
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement &) = delete;
    SQLiteStatement &operator=(const SQLiteStatement &) = delete;

    void bind(int index, const QString &value);
    void bind(int index, double value);
    void bind(int index, qint64 value);
    void bindText(int index, const QByteArray &utf8);
    void bindBlob(int index, const QByteArray &bytes);
    // True when a row is ready, false when the statement has finished.
    bool step();
    void reset();

    QString columnText(int column) const;
    double columnDouble(int column) const;
    qint64 columnInt64(int column) const;
    QByteArray columnBlob(int column) const;

    sqlite3_stmt *pointer() const { return m_pointer; }

private:
    void check(int result) const;

    sqlite3_stmt *m_pointer;
    SQLiteConnection &m_connection;
};

// Our thin layer over SQLite: one connection, statements cached by their SQL
// text, one error type. It locks nothing: its owner uses it from one thread.
class SQLiteConnection
{
public:
    struct Failure : std::runtime_error
    {
        Failure(int code, QString message);
        int code;
        QString message;
        // "SQLite <code>: <message>"
        QString description() const;
        bool operator==(const Failure &other) const
        {
            return code == other.code && message == other.message;
        }
    };

    // No path: a private in-memory database.
    SQLiteConnection(const std::optional<QString> &path, bool readOnly);
    ~SQLiteConnection();
    SQLiteConnection(const SQLiteConnection &) = delete;
    SQLiteConnection &operator=(const SQLiteConnection &) = delete;

    void execute(const QString &sql);
    // The cached statement for this text, reset and without bindings.
    SQLiteStatement &statement(const QString &sql);
    qint64 integer(const QString &sql);
    std::optional<QString> text(const QString &sql);
    qint64 lastInsertRowID() const;

    QString errorMessage() const;
    sqlite3 *handle() const { return m_handle; }

private:
    sqlite3 *m_handle = nullptr;
    std::map<QString, std::unique_ptr<SQLiteStatement>> m_cache;
};
