/*
 * Reads and writes the clipboard through a data-control device on its own Wayland connection.
 * Incoming offers wait in m_announced with their types until an event makes one the selection or
 * lets it go. A write keeps its data in m_ownData, and onSend() hands that data out when a reader
 * asks for it. changeCount() and read() first make a roundtrip, so the listeners bring the state
 * up to date before it is used. Without a device, nothing is written or cleared.
 */
#include "Platform/Wayland/WlrDataControlPasteboard.h"

#include "Output/OutputLog.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Names older programs ask for plain text by; the first UTF-8 entry
// answers all of them.
const QStringList textAliases{QStringLiteral("text/plain"), QStringLiteral("UTF8_STRING"),
                              QStringLiteral("TEXT"), QStringLiteral("STRING")};
const QString utf8Text = QStringLiteral("text/plain;charset=utf-8");

// write() may take only part of the data: if 60 of 100 bytes go out, the next call starts at byte
// 60 with the other 40. An interrupted call is repeated; other errors end the transfer.
bool writeAll(int fd, const QByteArray &data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// The handlers stand in the order in which the protocol declares its events; a changed order would
// send events to the wrong handler.
const zwlr_data_control_device_v1_listener deviceListener{
    &WlrDataControlPasteboard::onDataOffer, &WlrDataControlPasteboard::onSelection,
    &WlrDataControlPasteboard::onFinished, &WlrDataControlPasteboard::onPrimarySelection};
const zwlr_data_control_offer_v1_listener offerListener{&WlrDataControlPasteboard::onOfferType};
const zwlr_data_control_source_v1_listener sourceListener{&WlrDataControlPasteboard::onSend,
                                                          &WlrDataControlPasteboard::onCancelled};

} // namespace

WlrDataControlPasteboard::WlrDataControlPasteboard(std::unique_ptr<WaylandConnection> connection)
    : m_connection(std::move(connection))
{
    if (!m_connection)
        return;
    m_manager = static_cast<zwlr_data_control_manager_v1 *>(
        m_connection->bind(&zwlr_data_control_manager_v1_interface, 1));
    if (!m_manager) {
        qCCritical(Log::output(), "The compositor gives no data-control clipboard");
        return;
    }
    m_device = zwlr_data_control_manager_v1_get_data_device(m_manager, m_connection->seat());
    zwlr_data_control_device_v1_add_listener(m_device, &deviceListener, this);
    m_connection->roundtrip(); // the current selection
}

WlrDataControlPasteboard::~WlrDataControlPasteboard()
{
    // Proxies must be destroyed while the connection still exists; as a member it outlives this
    // body, and the last flush sends these requests.
    dropOwnSource();
    for (auto it = m_announced.cbegin(); it != m_announced.cend(); ++it)
        zwlr_data_control_offer_v1_destroy(it.key());
    if (m_selection.offer)
        zwlr_data_control_offer_v1_destroy(m_selection.offer);
    if (m_device)
        zwlr_data_control_device_v1_destroy(m_device);
    if (m_manager)
        zwlr_data_control_manager_v1_destroy(m_manager);
    if (m_connection)
        m_connection->flush();
}

void WlrDataControlPasteboard::onDataOffer(void *data, zwlr_data_control_device_v1 *,
                                           zwlr_data_control_offer_v1 *offer)
{
    auto *self = static_cast<WlrDataControlPasteboard *>(data);
    self->m_announced.insert(offer, {});
    zwlr_data_control_offer_v1_add_listener(offer, &offerListener, self);
}

void WlrDataControlPasteboard::onOfferType(void *data, zwlr_data_control_offer_v1 *offer,
                                           const char *type)
{
    auto *self = static_cast<WlrDataControlPasteboard *>(data);
    const QString name = QString::fromUtf8(type);
    if (self->m_announced.contains(offer))
        self->m_announced[offer].append(name);
    else if (self->m_selection.offer == offer)
        self->m_selection.types.append(name);
}

void WlrDataControlPasteboard::onSelection(void *data, zwlr_data_control_device_v1 *,
                                           zwlr_data_control_offer_v1 *offer)
{
    auto *self = static_cast<WlrDataControlPasteboard *>(data);
    if (self->m_selection.offer)
        zwlr_data_control_offer_v1_destroy(self->m_selection.offer);
    // take() moves the offer out of m_announced, so just one place owns it and the destructor
    // destroys it once. A null offer means the clipboard is empty, and that counts as a change
    // too.
    self->m_selection = {offer, offer ? self->m_announced.take(offer) : QStringList{}};
    ++self->m_changeCount;
}

void WlrDataControlPasteboard::onFinished(void *data, zwlr_data_control_device_v1 *)
{
    auto *self = static_cast<WlrDataControlPasteboard *>(data);
    qCCritical(Log::output(), "The data-control clipboard was withdrawn");
    zwlr_data_control_device_v1_destroy(self->m_device);
    self->m_device = nullptr;
}

// Only the clipboard is kept; the primary selection's offers are let go.
void WlrDataControlPasteboard::onPrimarySelection(void *data, zwlr_data_control_device_v1 *,
                                                  zwlr_data_control_offer_v1 *offer)
{
    auto *self = static_cast<WlrDataControlPasteboard *>(data);
    if (offer && self->m_announced.remove(offer))
        zwlr_data_control_offer_v1_destroy(offer);
}

void WlrDataControlPasteboard::onSend(void *data, zwlr_data_control_source_v1 *, const char *type,
                                      int32_t fd)
{
    auto *self = static_cast<WlrDataControlPasteboard *>(data);
    QString name = QString::fromUtf8(type);
    // A request for "STRING" gets the UTF-8 text unless the write had its own "STRING" entry.
    if (!self->m_ownData.contains(name) && textAliases.contains(name))
        name = utf8Text;
    // The reader may be slow; this process must not stop for it forever.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!writeAll(fd, self->m_ownData.value(name)))
        qCWarning(Log::output(), "A clipboard reader left before %s was sent", type);
    ::close(fd);
}

void WlrDataControlPasteboard::onCancelled(void *data, zwlr_data_control_source_v1 *source)
{
    auto *self = static_cast<WlrDataControlPasteboard *>(data);
    // The stored data belongs to the current source, so the cancelling of another one must leave
    // it alone.
    if (source == self->m_ownSource) {
        self->m_ownSource = nullptr;
        self->m_ownData.clear();
        self->m_ownSnapshot = {};
    }
    zwlr_data_control_source_v1_destroy(source);
}

void WlrDataControlPasteboard::dropOwnSource()
{
    if (!m_ownSource)
        return;
    zwlr_data_control_source_v1_destroy(m_ownSource);
    m_ownSource = nullptr;
    m_ownData.clear();
    m_ownSnapshot = {};
}

// The compositor announces every selection to every device, this one's
// too: the count moves once per write, and the write is the selection
// when this returns.
void WlrDataControlPasteboard::setSelection(zwlr_data_control_source_v1 *source)
{
    const qint64 before = m_changeCount;
    zwlr_data_control_device_v1_set_selection(m_device, source);
    m_connection->roundtrip();
    // If the roundtrip brought no selection event, the count is moved here: 7 becomes 8 with one
    // event or none, and a caller comparing counts sees the write.
    if (m_changeCount == before)
        ++m_changeCount;
}

void WlrDataControlPasteboard::clear()
{
    if (!m_device)
        return;
    dropOwnSource();
    setSelection(nullptr);
}

bool WlrDataControlPasteboard::write(const QList<PasteboardSnapshot::Item> &items)
{
    if (!m_device || m_connection->isBroken())
        return false;
    // Must come before the loop, since it empties the m_ownData that the loop fills.
    dropOwnSource();
    zwlr_data_control_source_v1 *source =
        zwlr_data_control_manager_v1_create_data_source(m_manager);
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, this);
    PasteboardSnapshot::Item merged;
    for (const PasteboardSnapshot::Item &item : items) {
        for (const PasteboardSnapshot::Entry &entry : item) {
            // The items are merged into one flat list of types, and the first entry of a type
            // wins: of two "text/plain" entries the second is dropped.
            if (m_ownData.contains(entry.type))
                continue;
            m_ownData.insert(entry.type, entry.data);
            merged.append(entry);
            zwlr_data_control_source_v1_offer(source, entry.type.toUtf8().constData());
        }
    }
    if (m_ownData.contains(utf8Text)) {
        for (const QString &alias : textAliases) {
            // Aliases are offered but not stored, which leaves the snapshot with just the entries
            // that were written; onSend() maps them back.
            if (!m_ownData.contains(alias))
                zwlr_data_control_source_v1_offer(source, alias.toUtf8().constData());
        }
    }
    m_ownSource = source;
    m_ownSnapshot.items = merged.isEmpty() ? QList<PasteboardSnapshot::Item>{}
                                           : QList<PasteboardSnapshot::Item>{merged};
    // The data must be complete by now: onSend() can run during this roundtrip, and a source may
    // take no more types once it has been set as the selection.
    setSelection(source);
    return m_ownSource == source && !m_connection->isBroken();
}

void WlrDataControlPasteboard::catchUp() const
{
    // The listeners hold a plain pointer to this object, so its state can change here although the
    // method is const.
    if (m_device)
        m_connection->roundtrip();
}

qint64 WlrDataControlPasteboard::changeCount() const
{
    catchUp();
    return m_changeCount;
}

PasteboardSnapshot WlrDataControlPasteboard::read() const
{
    catchUp();
    // Fetching this process's own data through the compositor would stall: receive() would wait
    // for bytes that only onSend() on this same thread can write.
    if (m_ownSource)
        return m_ownSnapshot;
    PasteboardSnapshot snapshot;
    if (!m_selection.offer || m_selection.types.isEmpty())
        return snapshot;
    PasteboardSnapshot::Item item;
    bool anyData = false;
    for (const QString &type : m_selection.types) {
        const std::optional<QByteArray> data = receive(type);
        if (!data)
            continue;
        anyData = anyData || !data->isEmpty();
        item.append({type, *data});
    }
    // Another program that stops answering gives nothing for every type.
    snapshot.complete = anyData;
    // One empty item tells a clipboard that gave no bytes from an empty clipboard, which returns
    // no items above.
    snapshot.items.append(anyData ? item : PasteboardSnapshot::Item{});
    return snapshot;
}

std::optional<QByteArray> WlrDataControlPasteboard::receive(const QString &type) const
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return std::nullopt;
    // The library duplicates the descriptor for sending, so this copy can be closed at once; left
    // open, it would keep the pipe from ever reporting its end.
    zwlr_data_control_offer_v1_receive(m_selection.offer, type.toUtf8().constData(), fds[1]);
    ::close(fds[1]);
    // Only a flush, as a roundtrip could run onSelection(), which would destroy this offer and
    // replace the type list read() is looping over.
    m_connection->flush();
    QByteArray data;
    QElapsedTimer waited;
    waited.start();
    char buffer[65536];
    for (;;) {
        // The limit covers the whole transfer: once 300 ms have passed, the next wait gets 300 ms
        // less.
        const qint64 left = receiveTimeoutMs - waited.elapsed();
        pollfd readable{fds[0], POLLIN, 0};
        if (left <= 0 || ::poll(&readable, 1, int(left)) <= 0) {
            qCWarning(Log::output(), "The clipboard's %s did not arrive in time",
                      qUtf8Printable(type));
            ::close(fds[0]);
            return std::nullopt;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    ::close(fds[0]);
    return data;
}
