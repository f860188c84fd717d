#include "Support/WorkerPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace WorkerPriority {

namespace {

// Linux keeps a nice value per thread; the thread's own id names it.
id_t currentThreadId()
{
    return static_cast<id_t>(::syscall(SYS_gettid));
}

} // namespace

int currentNice()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, currentThreadId());
    return errno == 0 ? nice : 0;
}

void lowerCurrentThread()
{
    if (currentNice() < backgroundNice)
        ::setpriority(PRIO_PROCESS, currentThreadId(), backgroundNice);
}

} // namespace WorkerPriority
