#pragma once

#include <gtest/gtest.h>

// The harness's window manager (openbox with its stock key bindings, started
// with the X server; VELMORA_TEST_WINDOW_MANAGER names it) for the tests that
// need the focus to move between windows.
namespace WindowManager {

bool isOffered();
// Waits until the manager frames new windows (it names itself on the root
// window before it does). A failure says whether the harness's manager
// process ended, how (as its parent saw it) and what it logged.
testing::AssertionResult waitUntilManaging(int timeoutMs = 20000);

} // namespace WindowManager
