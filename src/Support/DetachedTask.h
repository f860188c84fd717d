#pragma once

// Starts a coroutine that nobody awaits: `start` returns its task, which
// runs on by itself once the handle is dropped.
template<typename Start>
void detachTask(Start start)
{
    auto task = start();
    (void)task;
}
