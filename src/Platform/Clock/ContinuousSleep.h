#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

// Resumes the awaiting coroutine after `interval` of the continuous clock,
// on the thread that awaited (it needs an event loop there).
QCoro::Task<void> continuousSleep(std::chrono::nanoseconds interval);
