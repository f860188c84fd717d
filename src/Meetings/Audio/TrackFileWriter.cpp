/*
 * Appends sample blocks to one audio file under a lock that also covers closing and the queries,
 * so these may come from different threads. The constructor creates the folder and opens the file
 * or throws; write errors later go to a callback instead.
 */
#include "Meetings/Audio/TrackFileWriter.h"

#include "App/Base/Log.h"
#include "Audio/AudioLog.h"

#include <QDir>
#include <QFileInfo>

TrackFileWriter::TrackFileWriter(const QString &path, WriteFailed onWriteFailed)
    : m_onWriteFailed(std::move(onWriteFailed))
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw TrackFileError("the folder " + folder.toStdString() + " could not be created");
    if (!m_file.open(path))
        throw TrackFileError(m_file.lastError().toStdString());
    m_file.keepHeaderCurrent();
}

TrackFileWriter::~TrackFileWriter()
{
    close();
}

void TrackFileWriter::append(const std::vector<float> &samples)
{
    if (samples.empty())
        return;
    WriteFailed report;
    QString error;
    {
        std::lock_guard guard(m_lock);
        // Samples that arrive after close() are ignored and not counted.
        if (!m_file.isOpen())
            return;
        if (m_file.write(samples.data(), samples.size())) {
            m_count += static_cast<int64_t>(samples.size());
            return;
        }
        // Only the first failure is logged and reported, though later blocks are still tried.
        if (m_writeErrorLogged)
            return;
        m_writeErrorLogged = true;
        error = m_file.lastError();
        // Copied so that it runs after the lock is released; a callback that calls close() or
        // count() would otherwise deadlock.
        report = m_onWriteFailed;
    }
    qCCritical(Log::audio(), "Meeting track write failed: %s", qUtf8Printable(error));
    if (report)
        report(error);
}

void TrackFileWriter::close()
{
    std::lock_guard guard(m_lock);
    m_file.close();
}

int64_t TrackFileWriter::count() const
{
    std::lock_guard guard(m_lock);
    return m_count;
}

bool TrackFileWriter::isOpen() const
{
    std::lock_guard guard(m_lock);
    return m_file.isOpen();
}
