#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace TestSupport {

// Runs the event loop until `done` holds or `timeoutMs` passes; returns
// whether it held.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

// A scratch folder removed with the object.
class ScratchDir
{
public:
    ScratchDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &content);
// A FIFO no one writes to, standing where a reader expects a file.
void makeFifo(const QString &path);

} // namespace TestSupport

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
