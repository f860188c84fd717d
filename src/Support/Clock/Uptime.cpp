#include "Support/Clock/Uptime.h"

#include <ctime>

double systemUptime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
