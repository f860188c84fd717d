/*
 * Answers the account routes over HTTP for tests, keeping the pending email, the issued tokens and
 * the AI usage in memory. Each request to a route goes through handle(), which records it and then
 * picks either the answer a test forced for its path or the one the route's handler works out.
 * Signing in has an order: auth/code stores the email, auth/verify checks it together with the
 * fixed code and issues a token, and me and chat/completions ask for such a token. The public
 * methods that read or steer this state take the same mutex as handle().
 */
#pragma once

#include "Networking/LocalServer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The account service and its relay on 127.0.0.1, speaking their wire
// format: JSON bodies, bearer tokens, and the error statuses and codes.
class FakeAccountService
{
public:
    struct Call
    {
        std::string method;
        std::string path;
        std::string authorization;
        std::string contentType;
        std::string accept;
        std::string body;
        // Tells a missing header from an empty one, as contentType is "" in both cases.
        bool hasContentType = false;
    };
    struct Answer
    {
        int status = 200;
        std::string body;
    };

    static constexpr const char *code = "482913";

    FakeAccountService()
    {
        auto &s = server.server;
        s.Post("/v1/auth/code", [this](const auto &req, auto &res) {
            handle(req, res, &FakeAccountService::code_);
        });
        s.Post("/v1/auth/verify", [this](const auto &req, auto &res) {
            handle(req, res, &FakeAccountService::verify_);
        });
        s.Get("/v1/me",
              [this](const auto &req, auto &res) { handle(req, res, &FakeAccountService::me_); });
        s.Post("/v1/auth/logout", [this](const auto &req, auto &res) {
            handle(req, res, &FakeAccountService::logout_);
        });
        s.Post("/v1/chat/completions", [this](const auto &req, auto &res) {
            handle(req, res, &FakeAccountService::relay_);
        });
        s.Get("/v1/health", [this](const auto &req, auto &res) {
            handle(req, res, &FakeAccountService::health_);
        });
        // Started last, so the routes are all in place before a request can arrive.
        server.start();
    }

    QUrl base() const { return server.url(QStringLiteral("/v1")); }

    // The next answers to `path` are this one instead of the service's own.
    void force(const std::string &path, Answer answer)
    {
        std::lock_guard lock(m_mutex);
        // The key is the path without "/v1/", such as "auth/code", while count() compares the full
        // "/v1/auth/code".
        m_forced[path] = std::move(answer);
    }
    void unforce(const std::string &path)
    {
        std::lock_guard lock(m_mutex);
        m_forced.erase(path);
    }
    void revokeAll()
    {
        std::lock_guard lock(m_mutex);
        // m_issued keeps counting, so a later sign-in gets a token that differs from the revoked
        // ones.
        m_tokens.clear();
    }
    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int count(const std::string &path) const
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Call &call : m_calls) {
            n += call.path == path;
        }
        return n;
    }
    std::string lastToken() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastToken;
    }
    void setUsage(qint64 aiTokens)
    {
        std::lock_guard lock(m_mutex);
        m_aiTokens = aiTokens;
    }

    LocalServer server;

private:
    using Handler = Answer (FakeAccountService::*)(const Call &);

    void handle(const httplib::Request &req, httplib::Response &res, Handler handler)
    {
        // Filled by position: the fields are mostly strings, so a changed order in Call would
        // still compile and mix up the headers.
        Call call{req.method,
                  req.path,
                  req.get_header_value("Authorization"),
                  req.get_header_value("Content-Type"),
                  req.get_header_value("Accept"),
                  req.body,
                  req.has_header("Content-Type")};
        Answer answer;
        {
            // Held while the handler runs, so handlers and their helpers use the members without
            // locking. They must not call count(), lastToken() or the like: std::mutex is not
            // recursive.
            std::lock_guard lock(m_mutex);
            m_calls.push_back(call);
            const auto forced = m_forced.find(req.path.substr(4)); // past "/v1/"
            if (forced != m_forced.end()) {
                // The handler is skipped, so a forced answer to auth/verify issues no token; the
                // call is recorded all the same.
                answer = forced->second;
            } else {
                answer = (this->*handler)(call);
            }
        }
        res.status = answer.status;
        if (!answer.body.empty()) {
            res.set_content(answer.body, "application/json");
        }
    }

    static QJsonObject body(const Call &call)
    {
        // Malformed JSON gives an empty object, whose fields read as empty strings; code_ then
        // answers 400 for want of an '@'.
        return QJsonDocument::fromJson(QByteArray::fromStdString(call.body)).object();
    }
    static Answer problem(int status, const char *error)
    {
        return {status, std::string(R"({"error":")") + error + R"("})"};
    }
    std::string accountJson(const std::string &email) const
    {
        // The email goes in unescaped, so it must hold no quote or backslash. The limit of 3 has
        // to match the check in relay_.
        return R"({"email":")" + email + R"(","plan":"free","usage":{"month":"2026-12",)" +
               R"("audioSeconds":5400,"audioSecondsLimit":36000,"aiTokens":)" +
               std::to_string(m_aiTokens) + R"(,"aiTokensLimit":3}})";
    }
    bool authorized(const Call &call) const
    {
        const std::string prefix = "Bearer ";
        // rfind from position 0 is a "starts with" test; only after it passes is the rest looked
        // up as a token.
        return call.authorization.rfind(prefix, 0) == 0 &&
               m_tokens.count(call.authorization.substr(prefix.size())) > 0;
    }

    Answer code_(const Call &call)
    {
        const QString email = body(call).value(QStringLiteral("email")).toString();
        if (!email.contains(QLatin1Char('@'))) {
            return problem(400, "invalid_email");
        }
        m_pendingEmail = email.toStdString();
        return {204, {}};
    }
    Answer verify_(const Call &call)
    {
        const QJsonObject request = body(call);
        if (request.value(QStringLiteral("email")).toString().toStdString() != m_pendingEmail ||
            request.value(QStringLiteral("code")).toString() != QLatin1String(code)) {
            return problem(400, "invalid_code");
        }
        // The code is not used up: verifying twice issues tokens numbered 1 and 2, and both stay
        // valid.
        m_lastToken = "tok-" + std::to_string(++m_issued) + "-s3cr3t";
        m_tokens.insert(m_lastToken);
        return {200,
                R"({"token":")" + m_lastToken + R"(","me":)" + accountJson(m_pendingEmail) + "}"};
    }
    Answer me_(const Call &call)
    {
        if (!authorized(call)) {
            return problem(401, "unauthorized");
        }
        return {200, accountJson(m_pendingEmail.empty() ? "anna@example.com" : m_pendingEmail)};
    }
    Answer logout_(const Call &call)
    {
        if (authorized(call)) {
            // 7 is the length of "Bearer ", which authorized() has just checked. An unknown token
            // gets the same 204.
            m_tokens.erase(call.authorization.substr(7));
        }
        return {204, {}};
    }
    Answer relay_(const Call &call)
    {
        if (!authorized(call)) {
            return problem(401, "unauthorized");
        }
        // Chats do not add to the usage; only setUsage() changes it. With 2 the answer is 200,
        // with 3 it is 402.
        if (m_aiTokens >= 3) {
            return {402, R"({"error":"quota_exceeded","resetsAt":"2027-01-01T00:00:00Z"})"};
        }
        return {200, R"({"choices":[{"message":{"role":"assistant","content":"ok"}}]})"};
    }
    Answer health_(const Call &) { return {200, R"({"ok":true})"}; }

    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::map<std::string, Answer> m_forced;
    std::set<std::string> m_tokens;
    std::string m_pendingEmail;
    std::string m_lastToken;
    int m_issued = 0;
    qint64 m_aiTokens = 1;
};
