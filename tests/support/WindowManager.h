#pragma once

// The harness's window manager (openbox with its stock key bindings, started
// with the X server; VELMORA_TEST_WINDOW_MANAGER names it) for the tests that
// need the focus to move between windows.
namespace WindowManager {

bool isOffered();
// Waits until the manager frames new windows (it names itself on the root
// window before it does).
bool waitUntilManaging(int timeoutMs = 20000);

} // namespace WindowManager
