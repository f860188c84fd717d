/*
 * Serves the clipboard over blocking D-Bus calls and pipes, and passes calls to the fallback, if
 * there is one, while the session has no clipboard. A write stores the data in m_own and announces
 * its types; the bytes leave later, when a SelectionTransfer signal asks for one type. A read
 * answers from m_own while m_owner is set and otherwise fetches each type in m_offered through a
 * pipe of its own. A new owner or a lost session resets these three together and moves the change
 * count.
 */
#include "Platform/Portal/PortalPasteboard.h"

#include "Output/OutputLog.h"
#include "Platform/Portal/PortalRequest.h"
#include "Platform/Portal/RemoteDesktopPortal.h"
#include "Support/Clock/Uptime.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QString clipboardPortalInterface = QStringLiteral("org.freedesktop.portal.Clipboard");
constexpr double transferBound = 1.0;

QDBusMessage clipboardCall(const QString &name, QVariantList arguments)
{
    QDBusMessage call = PortalRequest::method(clipboardPortalInterface, name);
    call.setArguments(arguments);
    return call;
}

// Moves bytes through a pipe end until the other side is done or the bound
// passes; false on a failure or the bound.
bool waitForPipe(int fd, short events, double deadline)
{
    // Never blocked in read or write past the bound by a stalled peer.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // The deadline is absolute, so all waits of one transfer share a single bound: 0.4 s into a
    // bound of 1 s, the next poll gets about 600 ms.
    const int left = int((deadline - systemUptime()) * 1000);
    if (left <= 0)
        return false;
    pollfd pfd{fd, events, 0};
    int ready = 0;
    do
        ready = poll(&pfd, 1, left);
    while (ready < 0 && errno == EINTR);
    // A hang-up counts as ready too, so a reader goes on to read() and meets the end of the data
    // there.
    return ready > 0;
}

// Writes in as many pieces as the pipe accepts, all under one deadline; empty data succeeds
// without touching the pipe.
bool writePipe(int fd, const QByteArray &data)
{
    const double deadline = systemUptime() + transferBound;
    qsizetype done = 0;
    while (done < data.size()) {
        if (!waitForPipe(fd, POLLOUT, deadline))
            return false;
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        // EINTR and EAGAIN mean that nothing was written this time: done stays where it is and the
        // loop waits again.
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        done += n > 0 ? n : 0;
    }
    return true;
}

// Collects data until the writer closes its end. A timeout or an error discards what had arrived,
// so a caller cannot mistake a cut-off value for a whole one.
std::optional<QByteArray> readPipe(int fd)
{
    const double deadline = systemUptime() + transferBound;
    QByteArray data;
    char buffer[16384];
    for (;;) {
        if (!waitForPipe(fd, POLLIN, deadline))
            return std::nullopt;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return data;
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return std::nullopt;
        if (n > 0)
            data.append(buffer, n);
    }
}

// The types of a new owner: the frontend sends the list in a structure,
// "(as)"; a bare list is taken too.
QStringList mimeTypes(const QVariant &value)
{
    // Handles a value Qt has already unpacked, and a missing one, which gives an empty list.
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return value.toStringList();
    const QDBusArgument argument = value.value<QDBusArgument>();
    QStringList types;
    if (argument.currentType() == QDBusArgument::StructureType) {
        argument.beginStructure();
        argument >> types;
        argument.endStructure();
    } else if (argument.currentType() == QDBusArgument::ArrayType) {
        argument >> types;
    }
    return types;
}

} // namespace

PortalPasteboard::PortalPasteboard(std::shared_ptr<RemoteDesktopPortal> portal,
                                   std::unique_ptr<Pasteboard> fallback, QObject *parent)
    : QObject(parent)
    , m_portal(std::move(portal))
    , m_fallback(std::move(fallback))
{
    QDBusConnection connection = m_portal->connection();
    const QString service = QString::fromLatin1(PortalRequest::service);
    const QString path = QString::fromLatin1(PortalRequest::path);
    connection.connect(service, path, clipboardPortalInterface,
                       QStringLiteral("SelectionOwnerChanged"), this,
                       SLOT(onOwnerChanged(QDBusObjectPath, QVariantMap)));
    connection.connect(service, path, clipboardPortalInterface, QStringLiteral("SelectionTransfer"),
                       this, SLOT(onTransfer(QDBusObjectPath, QString, uint)));
    // Nothing is owned or offered once the session is gone, and the count moves so that a caller
    // comparing counts notices.
    connect(m_portal.get(), &RemoteDesktopPortal::lost, this, [this] {
        m_owner = false;
        m_own.clear();
        m_offered.clear();
        ++m_changeCount;
    });
}

bool PortalPasteboard::isAvailable() const
{
    return m_portal->hasClipboard();
}

qint64 PortalPasteboard::changeCount() const
{
    return m_changeCount + (m_fallback ? m_fallback->changeCount() : 0);
}

PasteboardSnapshot PortalPasteboard::read() const
{
    if (!isAvailable() && m_fallback)
        return m_fallback->read();
    PasteboardSnapshot snapshot;
    // Our own content comes from memory: asking the portal would block this thread, which is the
    // one that has to serve the resulting transfer.
    if (m_owner) {
        if (!m_own.isEmpty())
            snapshot.items.append(m_own);
        return snapshot;
    }
    if (m_offered.isEmpty() || !isAvailable())
        return snapshot;
    PasteboardSnapshot::Item item;
    for (const QString &type : m_offered) {
        // Null marks a failed read and is skipped; a type whose data is merely empty is kept.
        if (const QByteArray data = readType(type); !data.isNull())
            item.append({type, data});
    }
    // One type read is enough for complete; those that failed are left out, each with a warning in
    // the log.
    snapshot.complete = !item.isEmpty();
    snapshot.items.append(item);
    return snapshot;
}

QByteArray PortalPasteboard::readType(const QString &type) const
{
    QDBusConnection connection = m_portal->connection();
    const QDBusReply<QDBusUnixFileDescriptor> reply = connection.call(
        clipboardCall(QStringLiteral("SelectionRead"),
                      {QVariant::fromValue(QDBusObjectPath(m_portal->sessionHandle())), type}));
    if (!reply.isValid() || !reply.value().isValid()) {
        qCWarning(Log::output()).noquote()
            << "Clipboard type" << type << "not read" << reply.error().message();
        return {};
    }
    // The reply owns the descriptor, so it has to live until readPipe is done.
    const auto data = readPipe(reply.value().fileDescriptor());
    return data ? (data->isNull() ? QByteArray("") : *data) : QByteArray();
}

void PortalPasteboard::clear()
{
    if (!isAvailable() && m_fallback)
        return m_fallback->clear();
    // Clearing is an offer of no types: the session takes the clipboard over and has nothing to
    // hand out.
    m_own.clear();
    offer();
}

bool PortalPasteboard::write(const QList<PasteboardSnapshot::Item> &items)
{
    if (!isAvailable() && m_fallback)
        return m_fallback->write(items);
    // The session's clipboardPortalInterface holds one item: the first of each type wins.
    PasteboardSnapshot::Item merged;
    // For example, items with text/plain "a" and text/html "b", then text/plain "c", merge into
    // text/plain "a" and text/html "b".
    QSet<QString> seen;
    for (const auto &item : items)
        for (const auto &entry : item)
            if (!seen.contains(entry.type)) {
                seen.insert(entry.type);
                merged.append(entry);
            }
    m_own = merged;
    return offer();
}

bool PortalPasteboard::offer()
{
    if (!isAvailable())
        return false;
    QStringList ordered;
    for (const auto &entry : std::as_const(m_own))
        ordered.append(entry.type);
    QDBusConnection connection = m_portal->connection();
    // Answered before the paste's keys go out: the frontend serves calls on
    // threads of its own.
    const QDBusMessage reply = connection.call(
        clipboardCall(QStringLiteral("SetSelection"),
                      {QVariant::fromValue(QDBusObjectPath(m_portal->sessionHandle())),
                       QVariantMap{{QStringLiteral("mime_types"), ordered}}}),
        QDBus::Block, int(transferBound * 1000));
    const bool taken = reply.type() == QDBusMessage::ReplyMessage;
    if (!taken)
        qCWarning(Log::output()).noquote() << "Clipboard not taken:" << reply.errorMessage();
    // Set before any transfer request is handled, since the blocking call runs no event loop here.
    // The count moves even after a refusal.
    m_owner = taken;
    ++m_changeCount;
    return taken;
}

void PortalPasteboard::onOwnerChanged(const QDBusObjectPath &session, const QVariantMap &options)
{
    if (session.path() != m_portal->sessionHandle())
        return;
    // Our own offer coming back: the count already moved for it.
    if (options.value(QStringLiteral("session_is_owner")).toBool())
        return;
    // Another program has taken over. The old data must go together with the flag, and an empty
    // type list makes read() return an empty snapshot.
    m_owner = false;
    m_own.clear();
    m_offered = mimeTypes(options.value(QStringLiteral("mime_types")));
    ++m_changeCount;
}

// Hands over one type to a pasting program. Every request for this session ends with
// SelectionWriteDone under its own serial, with done false when we are not the owner, lack the
// type or could not write it in time.
void PortalPasteboard::onTransfer(const QDBusObjectPath &session, const QString &mimeType,
                                  uint serial)
{
    if (session.path() != m_portal->sessionHandle())
        return;
    const QVariant handle = QVariant::fromValue(session);
    QDBusConnection connection = m_portal->connection();
    bool done = false;
    const auto entry = std::find_if(m_own.cbegin(), m_own.cend(),
                                    [&mimeType](const auto &e) { return e.type == mimeType; });
    if (m_owner && entry != m_own.cend()) {
        // Scoped to this block so that our end of the pipe is closed before SelectionWriteDone
        // goes out.
        const QDBusReply<QDBusUnixFileDescriptor> reply =
            connection.call(clipboardCall(QStringLiteral("SelectionWrite"), {handle, serial}));
        if (reply.isValid() && reply.value().isValid())
            done = writePipe(reply.value().fileDescriptor(), entry->data);
    }
    if (!done)
        qCWarning(Log::output()).noquote() << "Clipboard type" << mimeType << "not handed over";
    connection.send(clipboardCall(QStringLiteral("SelectionWriteDone"), {handle, serial, done}));
}
