#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (logout, a closing terminal, Ctrl+C) turned into
// a signal on the main thread: the handler only writes the signal number to
// a pipe, which a socket notifier reads. One per process.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or a handler could not be set up (logged).
    bool install();

Q_SIGNALS:
    void received(int signalNumber);

private:
    void read();

    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};
