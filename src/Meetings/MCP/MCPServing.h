#pragma once

// The `--mcp` mode: serves the assistant protocol on standard input and
// output until input closes, then returns 0. Nothing of the application
// starts: no window, services or single-instance check; the store and the
// index are only ever opened read-only.
namespace MCPServing {

int run(int argc, char *argv[], const char *version);

} // namespace MCPServing
