#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// Standard input and output taken over for the protocol: replies go to a
// private copy of the original standard output, everything else the process
// prints lands on standard error, and input is read line by line on a
// thread of its own.
class MCPStandardIO
{
public:
    // The one instance of the process; the first call claims the streams.
    static MCPStandardIO &shared();

    // The next input line without its terminator (invalid UTF-8 replaced by
    // U+FFFD), waiting for it; nothing once input has ended.
    std::optional<QByteArray> nextLine();

    // Writes one reply line and a LF; safe from any thread. Write errors (a
    // closed pipe) are swallowed.
    void write(const QByteArray &line);

    // Splits a chunk of input into complete lines, keeping the unfinished
    // rest in `pending`; shared with tests.
    static std::deque<QByteArray> takeLines(QByteArray &pending, const QByteArray &chunk);
    static QByteArray cleanLine(QByteArray line);

    MCPStandardIO(const MCPStandardIO &) = delete;
    MCPStandardIO &operator=(const MCPStandardIO &) = delete;

private:
    MCPStandardIO();
    void readLoop();
    void push(std::deque<QByteArray> lines, bool finished);

    int m_output = -1;
    std::mutex m_writeMutex;
    std::mutex m_inputMutex;
    std::condition_variable m_inputReady;
    std::deque<QByteArray> m_lines;
    bool m_inputFinished = false;
};
