/*
 * Takes over the standard streams and hands lines from a reader thread to whoever asks for them.
 * readLoop() reads raw chunks, takeLines() cuts them, push() queues the lines and nextLine() waits
 * for them. Output has a mutex of its own, so a caller waiting for input does not hold up a reply.
 */
#include "Meetings/MCP/MCPStandardIO.h"

#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

MCPStandardIO &MCPStandardIO::shared()
{
    static MCPStandardIO io;
    return io;
}

MCPStandardIO::MCPStandardIO()
{
    // Otherwise a write to a closed pipe would end the process; now ::write fails and write()
    // returns.
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(stdout);
    // The copy must be made before dup2 replaces the original descriptor.
    m_output = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    if (m_output < 0) {
        m_output = STDERR_FILENO;
    }
    std::thread([this] { readLoop(); }).detach();
}

QByteArray MCPStandardIO::cleanLine(QByteArray line)
{
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return QString::fromUtf8(line).toUtf8();
}

std::deque<QByteArray> MCPStandardIO::takeLines(QByteArray &pending, const QByteArray &chunk)
{
    std::deque<QByteArray> lines;
    // With "ab" pending and the chunk "c\nd\ne", the search starts at 2, yields "abc" and "d", and
    // leaves "e" pending.
    const qsizetype searchFrom = pending.size(); // the old rest holds no LF
    pending.append(chunk);
    qsizetype start = 0;
    for (qsizetype end = pending.indexOf('\n', searchFrom); end >= 0;
         end = pending.indexOf('\n', start)) {
        lines.push_back(cleanLine(pending.mid(start, end - start)));
        start = end + 1;
    }
    pending.remove(0, start);
    return lines;
}

void MCPStandardIO::readLoop()
{
    QByteArray pending;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A read error ends the input just as end of file does.
        if (count <= 0) {
            std::deque<QByteArray> rest;
            if (!pending.isEmpty()) {
                rest.push_back(cleanLine(pending)); // a last line without LF still counts
            }
            push(std::move(rest), true);
            return;
        }
        push(takeLines(pending, QByteArray(buffer, count)), false);
    }
}

void MCPStandardIO::push(std::deque<QByteArray> lines, bool finished)
{
    {
        std::lock_guard lock(m_inputMutex);
        for (QByteArray &line : lines) {
            m_lines.push_back(std::move(line));
        }
        m_inputFinished = m_inputFinished || finished;
    }
    m_inputReady.notify_all();
}

std::optional<QByteArray> MCPStandardIO::nextLine()
{
    std::unique_lock lock(m_inputMutex);
    m_inputReady.wait(lock, [this] { return !m_lines.empty() || m_inputFinished; });
    // Lines queued before the end are still handed out; only an empty queue reports it.
    if (m_lines.empty()) {
        return std::nullopt;
    }
    QByteArray line = std::move(m_lines.front());
    m_lines.pop_front();
    return line;
}

void MCPStandardIO::write(const QByteArray &line)
{
    const QByteArray bytes = line + '\n';
    // Held across partial writes, so two replies cannot interleave.
    std::lock_guard lock(m_writeMutex);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(m_output, bytes.constData() + written,
                                      static_cast<size_t>(bytes.size() - written));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return; // the reader went away
        }
        written += count;
    }
}
