/*
 * Gives the tests a wait that keeps the event loop running, a scratch folder and file helpers. A
 * folder, file or FIFO that cannot be created throws, while readFile() answers an unreadable file
 * with empty bytes.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <stdexcept>

#include <sys/stat.h>

namespace TestSupport {

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Tested before the deadline, so a condition that already holds succeeds even with a timeout
    // of 0.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() returns at once when nothing is pending; the pause keeps the loop from
        // spinning.
        QThread::msleep(1);
    }
    return true;
}

ScratchDir::ScratchDir()
{
    if (!m_dir.isValid()) {
        throw std::runtime_error("no scratch folder");
    }
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    file.write(content);
}

} // namespace TestSupport

void TestSupport::makeFifo(const QString &path)
{
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        throw std::runtime_error("mkfifo failed for " + path.toStdString());
}
