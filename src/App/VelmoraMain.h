#pragma once

#include <QStringList>

// The process entry: decides what this process is before anything else exists.
namespace VelmoraMain {

enum class Mode { app, mcp, help, version };

Mode mode(const QStringList &arguments);
QString usageText();
QString versionString();

int main(int argc, char *argv[]);

} // namespace VelmoraMain
