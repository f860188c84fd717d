#pragma once

#include <QByteArray>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>
#include <stop_token>

// One traffic class of HTTP calls: its time-outs and connection limit.
struct HttpProfile
{
    QString name;
    // How long a transfer may wait for more data before it fails.
    std::chrono::milliseconds requestTimeout;
    // Bound on the whole transfer.
    std::chrono::milliseconds resourceTimeout;
    int connectionsPerHost = 1;

    bool operator==(const HttpProfile &) const = default;
};

// The five traffic classes of the program and the log form of a body.
namespace HTTP {

const HttpProfile &llmSession();
const HttpProfile &fileLLMSession();
const HttpProfile &meetingLLMSession();
const HttpProfile &accountSession();
const HttpProfile &uploadSession();

// A response body as one short line for a log message: at most 800 bytes
// read, line breaks turned to spaces, at most 200 characters.
QString shortBody(const QByteArray &body);

// `base` with `component` added to its path behind one slash.
QUrl appendingPath(QUrl base, const QString &component);

} // namespace HTTP

// What came back from one request. `status` is 0 when no HTTP answer arrived.
struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    // The profile's whole-transfer limit ran out.
    bool exceededResourceTimeout = false;
    // The caller's budget ran out and the request was cancelled.
    bool exceededBudget = false;
    // The caller asked to stop: the request was aborted, or never sent.
    bool cancelled = false;

    bool isHttp() const { return status > 0; }
    // The Polish phrase for a failed transfer (the whole-transfer limit is
    // a time-out); errorString is for the log only.
    QString transportText() const;
};

// The calls of one traffic class from one thread: a network access manager
// (which belongs to the thread that creates the session) with the profile's
// limits. Nothing is cached; every answer comes from the network.
class HttpSession : public QObject
{
    Q_OBJECT
public:
    explicit HttpSession(HttpProfile profile, QObject *parent = nullptr);

    const HttpProfile &profile() const { return m_profile; }

    // Sends one request and waits for the whole answer. `requestTimeout`
    // replaces the profile's stall limit for this request; `budget`, when
    // given, cancels the request once it has run that long. A stop asked of
    // `cancel` (from any thread) aborts the transfer, closing its connection.
    QCoro::Task<HttpResponse> send(QNetworkRequest request, QByteArray method, QByteArray body = {},
                                   std::optional<std::chrono::milliseconds> requestTimeout = {},
                                   std::optional<std::chrono::milliseconds> budget = {},
                                   std::stop_token cancel = {});
    // Sends a request and throws its answer away; nothing is reported.
    void sendAndForget(QNetworkRequest request);
    // Opens a connection to the request's host ahead of a real request.
    void preconnect(const QUrl &url);

Q_SIGNALS:
    void slotFreed();

private:
    void prepare(QNetworkRequest &request,
                 std::optional<std::chrono::milliseconds> requestTimeout) const;
    static QString hostKey(const QUrl &url);

    HttpProfile m_profile;
    QNetworkAccessManager m_manager;
    QHash<QString, int> m_inFlight;
};
