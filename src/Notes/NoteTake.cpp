/*
 * Moves a recording to a note's audio path and joins dictated text to a note's body, turning a
 * failed file step into an exception that holds one text for the user and one for the log.
 */
#include "Notes/NoteTake.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

// `m_what` is built by logName(), which reads the other three members, so it has to stay declared
// after them in the class.
NoteTakeError::NoteTakeError(Kind kind, QString path, QString detail)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_detail(std::move(detail))
    , m_what(logName().toStdString())
{}

QString NoteTakeError::message() const
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("NoteTake", text); };
    switch (m_kind) {
    case Kind::createFolder:
        return tr("Nie udało się utworzyć folderu notatek: %1").arg(m_detail);
    case Kind::removeExisting:
        return tr("Nie udało się usunąć starego nagrania notatki: %1").arg(m_detail);
    case Kind::move:
        return tr("Nie udało się przenieść nagrania do notatki: %1").arg(m_detail);
    }
    return m_detail;
}

QString NoteTakeError::logName() const
{
    // Removal and move log the bare file name, while a folder failure logs the full path.
    const QString name = QFileInfo(m_path).fileName();
    switch (m_kind) {
    case Kind::createFolder:
        return QStringLiteral("create folder %1: %2").arg(m_path, m_detail);
    case Kind::removeExisting:
        return QStringLiteral("remove %1: %2").arg(name, m_detail);
    case Kind::move:
        return QStringLiteral("move to %1: %2").arg(name, m_detail);
    }
    return m_detail;
}

namespace NoteTake {

void adoptAudio(const QString &from, const QString &to)
{
    const QString folder = QFileInfo(to).absolutePath();
    std::error_code error;
    // For a folder that already exists this returns false without an error, so the error code is
    // tested and not the result.
    std::filesystem::create_directories(folder.toStdString(), error);
    if (error)
        throw NoteTakeError(NoteTakeError::Kind::createFolder, folder,
                            QString::fromStdString(error.message()));
    // QFile::rename() does not overwrite, so a file already at `to` has to go first.
    QFile existing(to);
    if (existing.exists() && !existing.remove())
        throw NoteTakeError(NoteTakeError::Kind::removeExisting, to, existing.errorString());
    QFile take(from);
    // QFile::rename() falls back to copying and deleting when a plain rename fails, as it does
    // between file systems.
    if (!take.rename(to))
        throw NoteTakeError(NoteTakeError::Kind::move, to, take.errorString());
}

QString appending(const QString &text, const QString &body)
{
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return text;
    return trimmed + QStringLiteral("\n\n") + text;
}

} // namespace NoteTake
