#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A peer on 127.0.0.1 that only counts who connects: a URL on it shows
// whether anything tried to fetch it.
class ListeningPeer
{
public:
    ListeningPeer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            ++m_connections;
            delete m_server.nextPendingConnection();
        });
    }
    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    int m_connections = 0;
};
