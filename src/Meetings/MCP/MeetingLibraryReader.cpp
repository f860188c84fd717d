/*
 * Hands out shared handles to the store and the search index, each cached with a stamp taken just
 * before it was opened. library() queues its work on one serial executor, which asks database()
 * and then index(); both compare a fresh stamp with the cached one and reopen only on a
 * difference. A caller that still holds an earlier Library keeps its handles alive after the
 * caches have moved on.
 */
#include "Meetings/MCP/MeetingLibraryReader.h"

#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/MCP/MCPToolbox.h"
#include "Meetings/Search/MeetingSearchIndex.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr double secondsFrom1970To2001 = 978307200.0;
}

MeetingLibraryReader::MeetingLibraryReader(QString storePath, QString indexPath)
    : m_storePath(std::move(storePath))
    , m_indexPath(std::move(indexPath))
    , m_executor(std::make_unique<SerialExecutor>(QStringLiteral("com.velmora.app.mcp-library"),
                                                  SerialExecutor::Priority::background))
{}

MeetingLibraryReader::~MeetingLibraryReader()
{
    m_executor.reset(); // let a running call finish while the state is still here
}

QString MeetingLibraryReader::attributeText(const QString &path)
{
    struct stat info
    {};
    // A failed stat is an ordinary value here: "-" differs from the text of a file, so a file that
    // appears or vanishes changes the stamp.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return QStringLiteral("-");
    }
    // A tv_sec of 978307201 with a tv_nsec of 500000000 gives 1.5, written as "1.500000000".
    const double modified = static_cast<double>(info.st_mtim.tv_sec) +
                            static_cast<double>(info.st_mtim.tv_nsec) / 1e9 - secondsFrom1970To2001;
    return QStringLiteral("%1 %2 %3")
        .arg(QString::number(modified, 'f', 9))
        .arg(static_cast<qint64>(info.st_size))
        .arg(static_cast<quint64>(info.st_ino));
}

// Whether another process has the file open counts too: a file read as
// unchanging on a read-only or full disk is opened anew once one does.
QStringList MeetingLibraryReader::stamp(const QString &path)
{
    return {attributeText(path), attributeText(path + QStringLiteral("-wal")),
            Store::isOpenElsewhere(path) ? QStringLiteral("open") : QStringLiteral("closed")};
}

void MeetingLibraryReader::ensureWALFile(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        return;
    }
    const QByteArray wal = QFile::encodeName(path + QStringLiteral("-wal"));
    // O_EXCL keeps a log that another process creates after the caller's check. A failure, as in a
    // read-only folder, is passed over.
    const int fd = ::open(wal.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
    }
}

QFuture<MeetingLibraryReader::Library> MeetingLibraryReader::library()
{
    return m_executor->run([this] {
        Library library;
        library.database = database(); // throws when the store cannot be read
        library.index = index();
        return library;
    });
}

std::shared_ptr<Database> MeetingLibraryReader::database()
{
    // Only beside a store of ours: the reader leaves any other file as it
    // found it.
    if (!QFileInfo::exists(m_storePath + QStringLiteral("-wal")) &&
        Store::holdsAStore(m_storePath)) {
        ensureWALFile(m_storePath);
    }
    // Taken after the log may have been created, or the next call would see a change, and before
    // opening, so that a write in between leads to another reopening instead of a stale handle.
    const QStringList current = stamp(m_storePath);
    if (m_opened && m_opened->first == current) {
        return m_opened->second;
    }
    // Dropped before the attempt, so after a failure nothing is cached and the next call tries
    // again.
    m_opened.reset();
    try {
        auto database = std::make_shared<Database>(Store::openReadOnlyContainer(m_storePath));
        m_opened.emplace(current, database);
        return database;
    } catch (const std::exception &error) {
        m_opened.reset();
        qCCritical(Log::data(), "MCP: store could not be opened read-only: %s", error.what());
        throw MCPToolbox::StoreUnavailable();
    }
}

std::shared_ptr<MeetingSearchIndex> MeetingLibraryReader::index()
{
    if (!QFileInfo::exists(m_indexPath + QStringLiteral("-wal")) &&
        MeetingSearchIndex::holdsAnIndex(m_indexPath)) {
        ensureWALFile(m_indexPath);
    }
    const QStringList current = stamp(m_indexPath);
    if (m_openedIndex && m_openedIndex->first == current) {
        return m_openedIndex->second;
    }
    // Stays null without a file and is cached like that; once the file appears, the stamp differs
    // and it is opened.
    std::shared_ptr<MeetingSearchIndex> index;
    if (QFileInfo::exists(m_indexPath)) {
        index = std::make_shared<MeetingSearchIndex>(m_indexPath, true);
    }
    m_openedIndex.emplace(current, index);
    return index;
}
