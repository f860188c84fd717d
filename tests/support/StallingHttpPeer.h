#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// An HTTP peer on 127.0.0.1 that takes each request, answers the status
// line and headers of a chunked body and then never finishes it, as a
// model that keeps thinking. It counts the connections the client closes.
// Runs on the thread that creates it; the test's event loop serves it.
class StallingHttpPeer
{
public:
    StallingHttpPeer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QUrl baseURL() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_server.serverPort()));
    }
    // Requests whose headers arrived.
    int requests() const { return m_requests; }
    int closedByClient() const { return m_closedByClient; }

private:
    void serve(QTcpSocket *socket)
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray &seen = m_received[socket];
            seen += socket->readAll();
            if (seen.contains("\r\n\r\n") && !seen.startsWith("answered")) {
                ++m_requests;
                seen = "answered";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Transfer-Encoding: chunked\r\n\r\n1\r\n \r\n");
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            ++m_closedByClient;
            m_received.remove(socket);
            socket->deleteLater();
        });
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_received;
    int m_requests = 0;
    int m_closedByClient = 0;
};
