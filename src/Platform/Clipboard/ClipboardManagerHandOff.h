#pragma once

#include <chrono>

// Hands the clipboard this program owns to the desktop's clipboard manager
// while the event loop still runs, so the toolkit answers the manager's
// reads as it answers any program's. The toolkit's own hand-over at exit
// waits in a loop that can miss the manager's read on a busy machine, and
// the user's clipboard is then gone with the program.
namespace ClipboardManagerHandOff {

enum class Result { Taken, Refused, NoManager, NotOwned, TimedOut };

// Waits at most `bound` for the manager's answer.
Result handOver(std::chrono::milliseconds bound);

} // namespace ClipboardManagerHandOff
