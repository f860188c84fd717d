/*
 * Finds the process that owns the focused window by asking sway for its window tree over a local
 * socket and searching the JSON reply. current() runs the whole path: request, tree search, then a
 * look-up of the process among the installed desktop entries. A step that fails ends in an empty
 * result, and no connection is kept between calls.
 */
#include "Platform/Wayland/SwayFrontProgram.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QtEndian>

namespace {

constexpr char magic[] = "i3-ipc";
constexpr qsizetype headerSize = 6 + 4 + 4;
constexpr quint32 getTree = 4;
constexpr int replyWaitMs = 500;
// A tree is a few kilobytes; a reply past this is no reply of sway's.
constexpr quint32 largestReply = 16 * 1024 * 1024;

// Searches depth first, tiled children before floating ones. A focused node without a positive pid
// gives nothing, as with an empty workspace that has the focus.
std::optional<qint64> focusedIn(const QJsonObject &node)
{
    if (node.value(QStringLiteral("focused")).toBool()) {
        const qint64 pid = node.value(QStringLiteral("pid")).toInteger();
        return pid > 0 ? std::optional(pid) : std::nullopt;
    }
    for (const char *children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue &child : node.value(QLatin1String(children)).toArray()) {
            if (const std::optional<qint64> pid = focusedIn(child.toObject()))
                return pid;
        }
    }
    return std::nullopt;
}

// One request and its whole reply, each read within the wait. The socket
// speaks in the host's byte order.
std::optional<QByteArray> ask(const QString &socketPath, quint32 type)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(replyWaitMs))
        return std::nullopt;
    // The request is 14 bytes: the six letters without their NUL, a payload length of 0 at offset
    // 6 and the message type at offset 10.
    QByteArray request(magic, 6);
    request.append(8, '\0');
    qToUnaligned<quint32>(0, request.data() + 6);
    qToUnaligned<quint32>(type, request.data() + 10);
    socket.write(request);
    QByteArray reply;
    const auto readUntil = [&](qsizetype size) {
        while (reply.size() < size) {
            // The limit holds for each wait, so a reply that comes in pieces gets a new 500 ms per
            // piece.
            if (!socket.waitForReadyRead(replyWaitMs))
                return false;
            reply += socket.readAll();
        }
        return true;
    };
    if (!readUntil(headerSize) || !reply.startsWith(magic))
        return std::nullopt;
    // The length counts the payload alone: 100 means 114 bytes must arrive before the header is
    // cut off.
    const quint32 length = qFromUnaligned<quint32>(reply.constData() + 6);
    if (length > largestReply || !readUntil(headerSize + length))
        return std::nullopt;
    return reply.mid(headerSize, length);
}

} // namespace

SwayFrontProgram::SwayFrontProgram(QString socketPath)
    : m_socketPath(std::move(socketPath))
{}

std::optional<qint64> SwayFrontProgram::focusedPid(const QByteArray &tree)
{
    return focusedIn(QJsonDocument::fromJson(tree).object());
}

std::optional<FrontApp> SwayFrontProgram::current()
{
    const std::optional<QByteArray> tree = ask(m_socketPath, getTree);
    const std::optional<qint64> pid = tree ? focusedPid(*tree) : std::nullopt;
    if (!pid)
        return std::nullopt;
    if (!m_entries)
        m_entries = AppIdentity::DesktopEntries::installed();
    const AppIdentity::Identity identity = AppIdentity::ofProcess(*pid, *m_entries);
    if (identity.id.isEmpty())
        return std::nullopt;
    return FrontApp{*pid, identity.id, identity.name, std::nullopt};
}
