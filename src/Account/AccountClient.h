#pragma once

#include "Account/AccountError.h"
#include "Account/AccountInfo.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class HttpSession;

// The program's only client of the account service: sign-in by an e-mailed
// code, the account with its usage, sign-out. Every failure is thrown as an
// AccountError. A cheap value; its session belongs to the caller's thread.
class AccountClient
{
public:
    struct SignIn
    {
        QString token;
        AccountInfo account;
        bool operator==(const SignIn &) const = default;
    };

    AccountClient(QUrl baseURL, std::shared_ptr<HttpSession> session);

    // The built-in account service base (HTTPS, path ending /v1).
    static QUrl defaultBaseURL();
    // VELMORA_API_BASE when it names a usable base, else the built-in one
    // (Networking/ServiceBase.h: plain http only for a loopback host).
    static QUrl resolveBaseURL(const QHash<QString, QString> &environment);
    static QUrl resolveBaseURL(); // over the process environment

    const QUrl &baseURL() const { return m_baseURL; }

    QCoro::Task<void> requestCode(QString email) const;
    QCoro::Task<SignIn> verify(QString email, QString code) const;
    QCoro::Task<AccountInfo> me(QString token) const;
    QCoro::Task<void> logout(QString token) const;

    // The settings copy of the last account: one line of JSON, sorted keys.
    static QString encodeCache(const AccountInfo &account);
    static std::optional<AccountInfo> decodeCache(const QString &text);

    // The machine's model name sent at sign-in; never empty, at most 64 characters.
    static QString deviceName();
    static QString deviceName(const QString &modelFile);

    // ISO 8601 internet date-time, with or without fractional seconds.
    static std::optional<QDateTime> parseDate(const QString &text);

private:
    static QCoro::Task<QByteArray> send(QUrl baseURL, std::shared_ptr<HttpSession> session,
                                        QString path, QByteArray method,
                                        std::optional<QString> token,
                                        std::optional<QJsonObject> json);

    QUrl m_baseURL;
    std::shared_ptr<HttpSession> m_session;
};
