#pragma once

#include <QString>

#include <exception>

// The English text of a failure for a log line: what() of a standard
// exception, else "unknown error".
QString errorLogText(const std::exception_ptr &error);

// The text of a failure for the screen: the Polish message of a UserError,
// else what() of a standard exception, else "Nieznany błąd.".
QString errorUserText(const std::exception_ptr &error);

// What the store keeps of a failure: a UserError's stored form
// (StoredMessage, put into words when shown), else errorUserText.
QString errorStoredText(const std::exception_ptr &error);
