/*
 * Carries termination signals from the signal handler into the Qt event loop through a pipe. The
 * handler writes the signal's number as one byte, the notifier wakes read(), and read() emits
 * received() in ordinary code.
 */
#include "Platform/Desktop/TerminationSignals.h"

#include "App/Base/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach nothing but a process-wide value.
volatile sig_atomic_t writeEnd = -1;

void onSignal(int number)
{
    // write() may change errno, which the interrupted code might be about to inspect.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (writeEnd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{}

TerminationSignals::~TerminationSignals()
{
    if (m_pipe[1] >= 0) {
        // Handlers go first, then the notifier, then the descriptors, so that neither uses a
        // closed one.
        for (const int number : handled)
            std::signal(number, SIG_DFL);
        writeEnd = -1;
    }
    m_notifier.reset();
    for (const int fd : m_pipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool TerminationSignals::install()
{
    if (m_pipe[0] >= 0)
        return true;
    // Non-blocking at both ends: a full pipe cannot stall the handler, and an empty one ends the
    // loop in read().
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCCritical(Log::app(), "Termination signals are not handled: no pipe (%s)",
                   std::strerror(errno));
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::read);
    // Set before the handlers are installed, so that the first signal already finds the pipe.
    writeEnd = m_pipe[1];
    struct sigaction action
    {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : handled) {
        if (::sigaction(number, &action, nullptr) != 0) {
            qCCritical(Log::app(), "Signal %d is not handled: %s", number, std::strerror(errno));
            return false;
        }
    }
    return true;
}

void TerminationSignals::read()
{
    unsigned char byte = 0;
    while (::read(m_pipe[0], &byte, 1) == 1)
        Q_EMIT received(byte);
}
