#pragma once

#include "Support/FileLock.h"
#include "Support/UserError.h"

#include <QString>

#include <optional>
#include <stdexcept>

// Another rebuild of the same index file is under way, in this process or
// another: two at once would fill one file beside it and both fail.
class SearchIndexRebuildRunning : public std::runtime_error, public UserError
{
public:
    SearchIndexRebuildRunning()
        : std::runtime_error("A rebuild of the search index is already running")
    {}
    QString userMessage() const override;
    QString logName() const override { return QString::fromUtf8(what()); }
};

// One rebuild of an index file at a time: a lock beside the file, taken
// without waiting and held while the rebuild runs. An index in memory has
// no file to share and takes none.
class SearchIndexRebuildLock
{
public:
    // Throws SearchIndexRebuildRunning when another rebuild holds it.
    explicit SearchIndexRebuildLock(const std::optional<QString> &indexPath);

private:
    std::optional<FileLock> m_lock;
};
