#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of the errors of AI calls: a Polish message for the user and an
// English name for the log.
class AIError : public std::exception
{
public:
    virtual QString errorDescription() const = 0;
    virtual QString logName() const = 0;

    const char *what() const noexcept override
    {
        m_what = logName().toUtf8();
        return m_what.constData();
    }

private:
    mutable QByteArray m_what;
};
