#pragma once

#include "Support/UserError.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Base of the errors of AI calls: a Polish message for the user and an
// English name for the log.
class AIError : public std::exception, public UserError
{
public:
    virtual QString errorDescription() const = 0;
    QString logName() const override = 0;
    QString userMessage() const override { return errorDescription(); }

    const char *what() const noexcept override
    {
        m_what = logName().toUtf8();
        return m_what.constData();
    }

private:
    mutable QByteArray m_what;
};
