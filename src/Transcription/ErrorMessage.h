#pragma once

#include <QString>

#include <exception>

// The Polish user message of a failure when it has one, else its own text.
QString userMessage(const std::exception_ptr &error);
