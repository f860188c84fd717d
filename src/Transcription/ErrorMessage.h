#pragma once

#include <QString>

#include <exception>

// The Polish user message of a failure when it has one, else its own text.
QString userMessage(const std::exception_ptr &error);

// What the store keeps of a failure: a UserError's stored form
// (StoredMessage), else the same text as userMessage.
QString storedMessage(const std::exception_ptr &error);
