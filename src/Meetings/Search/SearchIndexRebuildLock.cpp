/*
 * Guards the rebuild of an index with a file lock taken once, without waiting, in the constructor,
 * and turns a busy lock into an exception with a translated message.
 */
#include "Meetings/Search/SearchIndexRebuildLock.h"

#include <QCoreApplication>

QString SearchIndexRebuildRunning::userMessage() const
{
    return QCoreApplication::translate(
        "SearchIndexRebuildRunning",
        "Indeks wyszukiwania jest już przebudowywany. Spróbuj ponownie, gdy przebudowa się "
        "skończy.");
}

SearchIndexRebuildLock::SearchIndexRebuildLock(const std::optional<QString> &indexPath)
{
    if (!indexPath)
        return;
    m_lock.emplace(*indexPath + QStringLiteral(".rebuild"), FileLock::Wait::never);
    if (m_lock->isBusy())
        throw SearchIndexRebuildRunning();
}
