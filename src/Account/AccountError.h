#pragma once

#include "Support/UserError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

// The one error of everything that talks to the account service. Carries
// the Polish message for the user and the English case name for the log;
// what() is the case name.
class AccountError : public std::exception, public UserError
{
public:
    enum class Kind {
        quotaExceeded,
        invalidEmail,
        invalidCode,
        unauthorized,
        mailFailed,
        offline,
        serverUnavailable
    };

    explicit AccountError(Kind kind, std::optional<QDateTime> resetsAt = std::nullopt);
    static AccountError quotaExceeded(std::optional<QDateTime> resetsAt = std::nullopt)
    {
        return AccountError(Kind::quotaExceeded, std::move(resetsAt));
    }

    Kind kind() const { return m_kind; }
    // When the monthly limit starts again; only for quotaExceeded.
    const std::optional<QDateTime> &resetsAt() const { return m_resetsAt; }

    QString logName() const override;
    // The user message, in the interface language (Polish is the key).
    QString errorDescription() const;
    QString userMessage() const override { return errorDescription(); }
    const char *what() const noexcept override;

    bool operator==(const AccountError &other) const
    {
        return m_kind == other.m_kind && m_resetsAt == other.m_resetsAt;
    }

private:
    Kind m_kind;
    std::optional<QDateTime> m_resetsAt;
};
