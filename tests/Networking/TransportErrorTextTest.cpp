#include "Networking/TransportErrorText.h"
#include "Enhancement/EnhancementOutcome.h"
#include "Enhancement/EnhancerError.h"
#include "Enhancement/OpenRouterError.h"
#include "Networking/HTTP.h"
#include "Networking/LocalServer.h"
#include "Transcription/STTError.h"

#include "support/Await.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A TCP peer on 127.0.0.1 that does one wrong thing with every connection.
class RawPeer : public QObject
{
public:
    enum class Behaviour { silent, closeAfterRequest, plainTextToTls };

    explicit RawPeer(Behaviour behaviour)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this, behaviour] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                if (behaviour == Behaviour::plainTextToTls)
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
                if (behaviour == Behaviour::closeAfterRequest)
                    connect(socket, &QTcpSocket::readyRead, socket, &QTcpSocket::close);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when the probe goes
}

HttpResponse get(const QUrl &url, std::chrono::milliseconds stall = 20s)
{
    HttpSession session(HttpProfile{QStringLiteral("test"), 20s, 60s, 1});
    return TestAwait::run(session.send(QNetworkRequest(url), "GET", {}, stall));
}

} // namespace

TEST(TransportErrorTextTest, EveryTransportFailureIsShownInPolishNeverInTheNetworksEnglish)
{
    LocalServer redirecting;
    redirecting.server.Get("/loop", [](const auto &, auto &res) { res.set_redirect("/loop"); });
    redirecting.start();
    const RawPeer silent(RawPeer::Behaviour::silent);
    const RawPeer closing(RawPeer::Behaviour::closeAfterRequest);
    const RawPeer plain(RawPeer::Behaviour::plainTextToTls);
    const auto local = [](const char *scheme, quint16 port) {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/v1/me").arg(QLatin1String(scheme)).arg(port));
    };

    const struct Case
    {
        const char *name;
        QUrl url;
        std::chrono::milliseconds stall;
        QList<QNetworkReply::NetworkError> errors;
        QString phrase;
    } cases[] = {
        {"refused",
         local("http", closedPort()),
         20s,
         {QNetworkReply::ConnectionRefusedError},
         QStringLiteral("serwer odmówił połączenia")},
        {"host not found",
         QUrl(QStringLiteral("http://velmora-test.invalid/v1/me")),
         20s,
         {QNetworkReply::HostNotFoundError},
         QStringLiteral("nie znaleziono serwera")},
        {"time-out",
         local("http", silent.port()),
         300ms,
         {QNetworkReply::TimeoutError, QNetworkReply::OperationCanceledError},
         QStringLiteral("serwer nie odpowiedział na czas")},
        {"TLS failure",
         local("https", plain.port()),
         20s,
         {QNetworkReply::SslHandshakeFailedError},
         QStringLiteral("nie udało się nawiązać bezpiecznego połączenia")},
        {"connection closed",
         local("http", closing.port()),
         20s,
         {QNetworkReply::RemoteHostClosedError},
         QStringLiteral("serwer zamknął połączenie")},
        {"too many redirects",
         redirecting.url(QStringLiteral("/loop")),
         20s,
         {QNetworkReply::TooManyRedirectsError},
         QStringLiteral("zbyt wiele przekierowań")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse response = get(c.url, c.stall);
        ASSERT_TRUE(c.errors.contains(response.error)) << int(response.error);
        ASSERT_FALSE(response.errorString.isEmpty());
        EXPECT_EQ(response.transportText(), c.phrase);

        const QString shown[] = {
            STTError::network(response.transportText()).message(),
            OpenRouterError::network(response.transportText()).errorDescription(),
            EnhancementFailure::network(response.transportText()).errorDescription(),
            TransportError(response.error, response.transportText()).errorDescription(),
        };
        for (const QString &message : shown) {
            EXPECT_TRUE(message.contains(c.phrase)) << message.toStdString();
            EXPECT_FALSE(message.contains(response.errorString)) << message.toStdString();
        }
    }
    EXPECT_EQ(STTError::network(TransportErrorText::phrase(QNetworkReply::ConnectionRefusedError))
                  .message(),
              QStringLiteral("Błąd sieci: serwer odmówił połączenia"));
}

TEST(TransportErrorTextTest, OtherFailuresHaveAPolishPhraseToo)
{
    const struct Case
    {
        QNetworkReply::NetworkError error;
        QString phrase;
    } cases[] = {
        {QNetworkReply::TemporaryNetworkFailureError, QStringLiteral("brak połączenia z siecią")},
        {QNetworkReply::ProxyConnectionRefusedError,
         QStringLiteral("serwer pośredniczący (proxy) nie przekazał połączenia")},
        {QNetworkReply::UnknownNetworkError, QStringLiteral("nie udało się połączyć z serwerem")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TransportErrorText::phrase(c.error), c.phrase) << int(c.error);
    // The whole-transfer limit is a time-out, whatever Qt reports for the abort.
    HttpResponse response;
    response.error = QNetworkReply::OperationCanceledError;
    response.exceededResourceTimeout = true;
    EXPECT_EQ(response.transportText(), QStringLiteral("serwer nie odpowiedział na czas"));
}
