#pragma once

#include <QString>

#include <exception>

// The English text of a failure for a log line: what() of a standard
// exception, else "unknown error".
QString errorLogText(const std::exception_ptr &error);
