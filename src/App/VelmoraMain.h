#pragma once

#include <QProcessEnvironment>
#include <QStringList>

// The process entry: decides what this process is before anything else exists.
namespace VelmoraMain {

// What this process is, decided once from its arguments.
enum class Mode { app, mcp, help, version, dictation };

// `arguments` is the whole list, program path first. "--mcp" (as selected
// by the developer command parser) wins, then "--help"/"-h", then
// "--version", then "--dictation"; comparisons are exact.
Mode mode(const QStringList &arguments);
QString usageText();
// `velmora --dictation WORD`: hands the command to the running copy; 0 when
// it took it, 1 when no copy answers, 2 for a word it does not know.
int sendDictationCommand(const QStringList &arguments);
QString versionString();

// The process hosts automated tests (VELMORA_TEST_HOST, any value).
bool isTestHost(const QProcessEnvironment &environment);

int main(int argc, char *argv[]);

} // namespace VelmoraMain
