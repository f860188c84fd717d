/*
 * Sends the account service's requests and turns each outcome into a value or a thrown
 * AccountError. The four calls share one static send, which sorts failures into those without an
 * HTTP answer and those with a refusing status, so the parsers only see bodies of 2xx answers. The
 * object keeps just the base URL and the session: the token that verify returns must be handed
 * back by the caller to me and logout. The settings cache goes through the same strict decoder as
 * the service's own answer.
 */
#include "Account/AccountClient.h"

#include "Account/AccountLog.h"
#include "Networking/HTTP.h"
#include "Networking/ServiceBase.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkInformation>
#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

// No value means success. The body only refines the kind: one that isn't a JSON object reads as an
// empty object, so the fallback of each status applies. A 400 without "invalid_code" becomes
// invalidEmail, and a 502 without "mail_failed" becomes serverUnavailable.
std::optional<AccountError> mapStatus(int status, const QByteArray &body)
{
    if (status >= 200 && status <= 299) {
        return std::nullopt;
    }
    const QJsonObject problem = QJsonDocument::fromJson(body).object();
    const QJsonValue code = problem.value(QLatin1String("error"));
    const QString error = code.isString() ? code.toString() : QString();
    switch (status) {
    case 402: {
        // A reset time that is missing, not a string or malformed still gives quotaExceeded, just
        // without a time.
        const QJsonValue resets = problem.value(QLatin1String("resetsAt"));
        return AccountError::quotaExceeded(
            resets.isString() ? AccountClient::parseDate(resets.toString()) : std::nullopt);
    }
    case 401:
        return AccountError(AccountError::Kind::unauthorized);
    case 400:
        return AccountError(error == QLatin1String("invalid_code")
                                ? AccountError::Kind::invalidCode
                                : AccountError::Kind::invalidEmail);
    case 502:
        return AccountError(error == QLatin1String("mail_failed")
                                ? AccountError::Kind::mailFailed
                                : AccountError::Kind::serverUnavailable);
    default:
        return AccountError(AccountError::Kind::serverUnavailable);
    }
}

// Only failures that mean there is no connection count as offline.
AccountError mapTransport(QNetworkReply::NetworkError error)
{
    // These errors are settled by their code alone; the rest depend on what the system says about
    // the network.
    switch (error) {
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return AccountError(AccountError::Kind::offline);
    default:
        break;
    }
    // instance() is null until a backend is loaded, so the load has to succeed first. Without a
    // backend, or with any reachability other than Disconnected, the failure is put down to the
    // server.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        if (QNetworkInformation::instance()->reachability() ==
            QNetworkInformation::Reachability::Disconnected) {
            return AccountError(AccountError::Kind::offline);
        }
    }
    return AccountError(AccountError::Kind::serverUnavailable);
}

// Empty input, broken JSON and a top-level array all give no value.
std::optional<QJsonObject> jsonObject(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

// The log line names only the expected type, not the bytes, which can hold the user's e-mail
// address.
AccountInfo decodeAccount(const QByteArray &bytes)
{
    const auto object = jsonObject(bytes);
    const auto account = object ? AccountInfo::fromJson(*object) : std::nullopt;
    if (!account) {
        qCCritical(Log::account(), "Account answer could not be decoded: %s", "AccountInfo");
        throw AccountError(AccountError::Kind::serverUnavailable);
    }
    return *account;
}

// A missing key yields a value that is neither string nor object, so an absent "token" or "me"
// fails the same check as one of the wrong type.
AccountClient::SignIn parseVerify(const QByteArray &bytes)
{
    const auto object = jsonObject(bytes);
    const QJsonValue token = object ? object->value(QLatin1String("token")) : QJsonValue();
    const QJsonValue me = object ? object->value(QLatin1String("me")) : QJsonValue();
    const auto account = me.isObject() ? AccountInfo::fromJson(me.toObject()) : std::nullopt;
    if (!token.isString() || !account) {
        qCCritical(Log::account(), "Account answer could not be decoded: %s", "Answer");
        throw AccountError(AccountError::Kind::serverUnavailable);
    }
    // An empty token is refused as well, since later calls would send a bearer header with nothing
    // after it.
    if (token.toString().isEmpty()) {
        throw AccountError(AccountError::Kind::serverUnavailable);
    }
    return {token.toString(), *account};
}

} // namespace

AccountClient::AccountClient(QUrl baseURL, std::shared_ptr<HttpSession> session)
    : m_baseURL(std::move(baseURL))
    , m_session(std::move(session))
{}

QUrl AccountClient::defaultBaseURL()
{
    static const QUrl url(QStringLiteral("https://api.velmora.app/v1"));
    return url;
}

QUrl AccountClient::resolveBaseURL(const QHash<QString, QString> &environment)
{
    return ServiceBase::resolve(ServiceBase::accountVariable, defaultBaseURL(), environment);
}

QUrl AccountClient::resolveBaseURL()
{
    return ServiceBase::resolve(ServiceBase::accountVariable, defaultBaseURL());
}

// Static, with every parameter taken by value: the coroutine frame owns them across the co_await,
// so the request doesn't depend on the AccountClient or the caller's arguments staying alive.
QCoro::Task<QByteArray> AccountClient::send(QUrl baseURL, std::shared_ptr<HttpSession> session,
                                            QString path, QByteArray method,
                                            std::optional<QString> token,
                                            std::optional<QJsonObject> json)
{
    QNetworkRequest request(HTTP::appendingPath(baseURL, path));
    request.setRawHeader("Accept", "application/json");
    if (token) {
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    // Without JSON the body stays empty and no content type is set, as for me and logout.
    QByteArray body;
    if (json) {
        body = QJsonDocument(*json).toJson(QJsonDocument::Compact);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
    }
    const HttpResponse response = co_await session->send(request, method, body, 60s);

    if (!response.isHttp()) {
        // There is no error code to map in this case, so it is thrown before mapTransport is
        // asked.
        if (response.error == QNetworkReply::NoError && !response.exceededResourceTimeout) {
            throw AccountError(AccountError::Kind::serverUnavailable);
        }
        // Running out of time counts as the server's failure and never as offline, so mapTransport
        // is skipped.
        const AccountError error = response.exceededResourceTimeout
                                       ? AccountError(AccountError::Kind::serverUnavailable)
                                       : mapTransport(response.error);
        qCWarning(Log::account(), "Account call %s failed: %s", qUtf8Printable(path), error.what());
        throw error;
    }
    // Only the path, status and case name are logged; the token and the answer's body stay out.
    if (const auto error = mapStatus(response.status, response.body)) {
        qCWarning(Log::account(), "Account call %s answered %ld: %s", qUtf8Printable(path),
                  static_cast<long>(response.status), error->what());
        throw *error;
    }
    co_return response.body;
}

QCoro::Task<void> AccountClient::requestCode(QString email) const
{
    // The bodies are built before the calls: g++ 12 rejects brace lists
    // inside a co_await expression.
    QJsonObject body;
    body.insert(QString::fromLatin1("email"), email);
    // The answer's body is ignored: returning without a throw means a 2xx status.
    co_await send(m_baseURL, m_session, QString::fromLatin1("auth/code"), QByteArray("POST"),
                  std::nullopt, body);
}

// The one call that yields a token. It goes out without one, and a 2xx answer that lacks a usable
// token or account still throws.
QCoro::Task<AccountClient::SignIn> AccountClient::verify(QString email, QString code) const
{
    QJsonObject body;
    body.insert(QString::fromLatin1("email"), email);
    body.insert(QString::fromLatin1("code"), code);
    body.insert(QString::fromLatin1("device"), deviceName());
    const QByteArray answer =
        co_await send(m_baseURL, m_session, QString::fromLatin1("auth/verify"), QByteArray("POST"),
                      std::nullopt, body);
    co_return parseVerify(answer);
}

QCoro::Task<AccountInfo> AccountClient::me(QString token) const
{
    const QByteArray answer = co_await send(m_baseURL, m_session, QString::fromLatin1("me"),
                                            QByteArray("GET"), token, std::nullopt);
    co_return decodeAccount(answer);
}

QCoro::Task<void> AccountClient::logout(QString token) const
{
    co_await send(m_baseURL, m_session, QString::fromLatin1("auth/logout"), QByteArray("POST"),
                  token, std::nullopt);
}

QString AccountClient::encodeCache(const AccountInfo &account)
{
    return QString::fromUtf8(QJsonDocument(account.toJson()).toJson(QJsonDocument::Compact));
}

// Damaged or empty text gives no value instead of an exception, though decodeAccount still writes
// its critical log line.
std::optional<AccountInfo> AccountClient::decodeCache(const QString &text)
{
    try {
        return decodeAccount(text.toUtf8());
    } catch (const AccountError &) {
        return std::nullopt;
    }
}

QString AccountClient::deviceName()
{
    return deviceName(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
}

QString AccountClient::deviceName(const QString &modelFile)
{
    QFile file(modelFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("Linux");
    }
    // The read is bounded, and the cut at the first zero byte comes before trimming, so a line
    // break in front of that byte is removed too. "Model X\n" gives "Model X"; a file of blanks
    // falls back to "Linux".
    QByteArray bytes = file.read(4096);
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0) {
        bytes.truncate(zero);
    }
    const QString name = QString::fromUtf8(bytes).trimmed();
    return name.isEmpty() ? QStringLiteral("Linux") : name.left(64);
}

std::optional<QDateTime> AccountClient::parseDate(const QString &text)
{
    // The pattern insists on a zone, because Qt would read a time without one as local time. It
    // checks only the shape: month 13 matches the digits and is refused by isValid below.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    if (!form.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid()) {
        return std::nullopt;
    }
    // Offsets are folded into UTC, so 02:00+02:00 becomes 00:00 UTC.
    return date.toUTC();
}
