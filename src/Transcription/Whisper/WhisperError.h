#pragma once

#include "Support/UserError.h"

#include <QString>

#include <stdexcept>

namespace Whisper {

// A failure of the inference library: a Polish message for the user and an
// English one for the log.
class Error : public std::runtime_error, public UserError
{
public:
    Error(QString userMessage, const std::string &logMessage)
        : std::runtime_error(logMessage)
        , m_userMessage(std::move(userMessage))
    {}
    const QString &localizedDescription() const { return m_userMessage; }
    QString userMessage() const override { return m_userMessage; }
    QString logName() const override { return QString::fromUtf8(what()); }

private:
    QString m_userMessage;
};

} // namespace Whisper
