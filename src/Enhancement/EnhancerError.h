#pragma once

#include "Enhancement/AIError.h"

#include <QCoreApplication>

// A run or a check that ran out of time.
class EnhancerError : public AIError
{
public:
    static EnhancerError deadline() { return {}; }

    QString errorDescription() const override
    {
        return QCoreApplication::translate("Enhancement", "Model nie odpowiedział na czas.");
    }
    QString logName() const override { return QStringLiteral("deadline"); }

    bool operator==(const EnhancerError &) const { return true; }
};

// The account relay refused the model test; the message is what the user sees.
class RelayRefusal : public AIError
{
public:
    explicit RelayRefusal(QString message)
        : m_message(std::move(message))
    {}

    QString errorDescription() const override { return m_message; }
    QString logName() const override { return QStringLiteral("relayRefusal"); }

    bool operator==(const RelayRefusal &other) const { return m_message == other.m_message; }

private:
    QString m_message;
};

// No HTTP reply at all: the connection failed, was lost or timed out.
class TransportError : public AIError
{
public:
    TransportError(int code, QString description)
        : m_code(code)
        , m_description(std::move(description))
    {}

    // The network layer's numeric error code.
    int code() const { return m_code; }
    QString errorDescription() const override { return m_description; }
    QString logName() const override { return QStringLiteral("transport(%1)").arg(m_code); }

private:
    int m_code;
    QString m_description;
};
