#pragma once

#include <QProcessEnvironment>
#include <QStringList>

// The process entry: decides what this process is before anything else exists.
namespace VelmoraMain {

// What this process is, decided once from its arguments.
enum class Mode { app, mcp, help, version };

// `arguments` is the whole list, program path first. "--mcp" (as selected
// by the developer command parser) wins, then "--help"/"-h", then
// "--version"; comparisons are exact.
Mode mode(const QStringList &arguments);
QString usageText();
QString versionString();

// The process hosts automated tests (VELMORA_TEST_HOST, any value).
bool isTestHost(const QProcessEnvironment &environment);

int main(int argc, char *argv[]);

} // namespace VelmoraMain
