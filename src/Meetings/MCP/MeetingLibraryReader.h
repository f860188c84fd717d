#pragma once

#include "Support/SerialExecutor.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Database;
class MeetingSearchIndex;

// The assistant server's read-only view of the store and the search index.
// Before every tool call it checks whether either file (or its write-ahead
// log) changed since it was opened and opens it again if so. It never
// writes to them; the only file it may create is an empty "-wal" next to a
// file that exists.
class MeetingLibraryReader
{
public:
    struct Library
    {
        std::shared_ptr<Database> database;
        std::shared_ptr<MeetingSearchIndex> index; // absent without an index file
    };

    MeetingLibraryReader(QString storePath, QString indexPath);
    ~MeetingLibraryReader();

    // The current library; fails with MCPToolbox::StoreUnavailable when the
    // store cannot be opened read-only.
    QFuture<Library> library();

    // "<seconds since 2001> <size> <file number>" of a path, or "-".
    static QString attributeText(const QString &path);
    static QStringList stamp(const QString &path);
    // Creates an empty "-wal" (0644) next to an existing file; never touches
    // one that exists.
    static void ensureWALFile(const QString &path);

private:
    std::shared_ptr<Database> database();
    std::shared_ptr<MeetingSearchIndex> index();

    QString m_storePath;
    QString m_indexPath;
    // Touched only on the executor.
    std::optional<std::pair<QStringList, std::shared_ptr<Database>>> m_opened;
    std::optional<std::pair<QStringList, std::shared_ptr<MeetingSearchIndex>>> m_openedIndex;
    std::unique_ptr<SerialExecutor> m_executor;
};
