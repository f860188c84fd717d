#pragma once

// The scheduling weight of the application's own workers. The interface
// thread keeps the default; work that nobody watches frame by frame runs a
// few steps nicer, so on a busy machine the interface is served before it.
namespace WorkerPriority {

// The nice value workers run at, above the interface thread's.
inline constexpr int backgroundNice = 5;

// Lowers the calling thread to `backgroundNice`; a thread already nicer is
// left as it is (raising it back would need privileges).
void lowerCurrentThread();

// The calling thread's nice value.
int currentNice();

} // namespace WorkerPriority
