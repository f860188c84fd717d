#pragma once

// `velmora --design-preview-shots`: renders many design preview shots from
// one started program. Each shot is a child forked before anything of the
// application exists, so it starts as `velmora --design-preview <target>`
// would, in the environment the request gives, without the cost of loading
// and linking the program again.
//
// A request on standard input is a list of NUL-terminated fields ended by an
// empty one: the standard output file, the standard error file, the time
// bound in milliseconds, the target, then the child's whole environment as
// VAR=value. Each request is answered with one line on standard output:
// "exit <code>", "signal <number>" or "timeout" (the child was killed).
// The server ends at the end of its input.
namespace DesignPreviewShotServer {

// True when `arguments` (argv as given) ask for the server.
bool requested(int argc, char *argv[]);

// Serves until standard input ends; `program` is argv[0]. `entry` is the
// program's own main, run in each child.
int serve(const char *program, int (*entry)(int, char *[]));

} // namespace DesignPreviewShotServer
