#include "Data/SqliteFileLook.h"

#include "Data/Store.h"
#include "Data/StoreError.h"

namespace SqliteFileLook {

std::unique_ptr<Sql::Connection> open(const QString &path)
{
    if (Store::isOpenElsewhere(path)) {
        try {
            auto reader = std::make_unique<Sql::Connection>(path, Sql::Connection::Mode::readOnly);
            reader->queryInteger("PRAGMA user_version"); // the log's read lock, or the failure
            return reader;
        } catch (const StoreError &) {
            // A log SQLite cannot read here (a read-only or full disk):
            // the file alone tells what it is.
        }
    }
    return std::make_unique<Sql::Connection>(path, Sql::Connection::Mode::unchanging);
}

bool hasNoOwner(Sql::Connection &connection)
{
    return connection.queryInteger("PRAGMA application_id") == 0;
}

bool hasTable(Sql::Connection &connection, const char *name)
{
    Sql::Statement statement(connection, "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                         "AND name = ?1");
    statement.bind(1, QString::fromUtf8(name));
    return statement.step() && statement.integer(0) > 0;
}

} // namespace SqliteFileLook
