/*
 * Runs the portal's handshake as coroutines: start() guards the state and calls open(), which
 * creates the session, selects the keyboard, asks for the clipboard and then starts, in that
 * order. A refused step, other than the clipboard request, goes through fail(), which closes the
 * session and clears the grants. The state and the keyboard grant decide whether postKeycode()
 * sends anything. The object may be deleted during a wait, so the coroutines test a QPointer
 * before they touch a member again.
 */
#include "Platform/Portal/RemoteDesktopPortal.h"

#include "Output/OutputLog.h"
#include "Platform/Portal/PortalRequest.h"
#include "Support/Settings/UserDefaults.h"

#include <QDBusObjectPath>
#include <QPointer>

namespace {

const QString remoteDesktopInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString remoteClipboardInterface = QStringLiteral("org.freedesktop.portal.Clipboard");
constexpr uint keyboardDevice = 1;
// Kept until the user revokes it.
constexpr uint persistUntilRevoked = 2;
// Milliseconds a typed key may wait for the frontend's answer.
constexpr int keyAnswerBound = 1000;

// The portal's methods take the session as a D-Bus object path; a plain QString would be sent as a
// string and not match their signature.
QVariant sessionArgument(const QString &handle)
{
    return QVariant::fromValue(QDBusObjectPath(handle));
}

} // namespace

// m_connection is declared before m_session and so is initialised first, which m_session needs
// because it is built from it.
RemoteDesktopPortal::RemoteDesktopPortal(UserDefaults &settings, QDBusConnection connection,
                                         QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_connection(std::move(connection))
    , m_session(m_connection)
{
    // The grant flags keep their values here, but canType() and hasClipboard() also need the
    // started state, so both turn false.
    connect(&m_session, &PortalSession::closed, this, [this] {
        m_state = State::lost;
        qCWarning(Log::output()) << "Remote desktop session closed by the desktop";
        Q_EMIT lost();
    });
}

QCoro::Task<bool> RemoteDesktopPortal::start()
{
    if (m_state == State::started)
        co_return true;
    // A second call during the handshake gets false at once, which means not started yet rather
    // than refused.
    if (m_state == State::starting)
        co_return false;
    const QPointer<RemoteDesktopPortal> self(this);
    m_state = State::starting;
    const bool opened = co_await open();
    if (!self)
        co_return false;
    if (opened) {
        m_state = State::started;
        qCInfo(Log::output()) << "Remote desktop session started, keyboard" << m_keyboard
                              << "clipboard" << m_clipboard;
        Q_EMIT started();
    }
    co_return opened;
}

QCoro::Task<bool> RemoteDesktopPortal::open()
{
    const QPointer<RemoteDesktopPortal> self(this);
    const auto created = co_await m_session.open(remoteDesktopInterface);
    if (!self)
        co_return false;
    if (!created.granted()) {
        fail(State::refused, "CreateSession", created.error);
        co_return false;
    }
    const QString handle = m_session.handle();

    QVariantMap devices{{QStringLiteral("types"), keyboardDevice},
                        {QStringLiteral("persist_mode"), persistUntilRevoked}};
    if (const auto token = m_settings.string(QString::fromLatin1(restoreTokenKey));
        token && !token->isEmpty())
        devices.insert(QStringLiteral("restore_token"), *token);
    QDBusMessage select =
        PortalRequest::method(remoteDesktopInterface, QStringLiteral("SelectDevices"));
    select.setArguments({sessionArgument(handle), devices});
    const auto selected = co_await PortalRequest::call(m_connection, select);
    if (!self)
        co_return false;
    if (!selected.granted()) {
        fail(State::refused, "SelectDevices", selected.error);
        co_return false;
    }

    // Only where the portal has a remoteClipboardInterface; asked before Start.
    QDBusMessage request = QDBusMessage::createMethodCall(
        QString::fromLatin1(PortalRequest::service), QString::fromLatin1(PortalRequest::path),
        remoteClipboardInterface, QStringLiteral("RequestClipboard"));
    request.setArguments({sessionArgument(handle), QVariantMap()});
    const QDBusMessage requested = co_await PortalRequest::send(m_connection, request);
    if (!self)
        co_return false;
    // An error reply, as from a portal with no Clipboard interface, only leaves the clipboard off;
    // typing can still start.
    const bool clipboardAsked = requested.type() == QDBusMessage::ReplyMessage;

    QDBusMessage startCall = PortalRequest::method(remoteDesktopInterface, QStringLiteral("Start"));
    startCall.setArguments({sessionArgument(handle), QString(), QVariantMap()});
    const auto startedReply = co_await PortalRequest::call(m_connection, startCall);
    if (!self)
        co_return false;
    // The desktop may close the session while Start is waiting, so a granted answer counts only if
    // the session is still open.
    if (!startedReply.granted() || !m_session.isOpen()) {
        fail(State::refused, "Start", startedReply.error);
        co_return false;
    }
    const QVariantMap &results = startedReply.results;
    // The answer is a bit mask: 3 & 1 is 1, so the keyboard was granted; 2 & 1 is 0, and the
    // session starts but canType() stays false.
    m_keyboard = (results.value(QStringLiteral("devices")).toUInt() & keyboardDevice) != 0;
    m_clipboard = clipboardAsked && results.value(QStringLiteral("clipboard_enabled")).toBool();
    const QString token = results.value(QStringLiteral("restore_token")).toString();
    // A token is good for one start: the next one comes with this answer.
    if (!token.isEmpty())
        m_settings.set(QString::fromLatin1(restoreTokenKey), token);
    co_return true;
}

// An empty reason is logged as the user's own refusal, so callers pass on the error text they got.
void RemoteDesktopPortal::fail(State state, const char *step, const QString &reason)
{
    m_session.close();
    m_state = state;
    m_keyboard = m_clipboard = false;
    qCWarning(Log::output()).noquote()
        << "Remote desktop" << step << "refused or failed"
        << (reason.isEmpty() ? QStringLiteral("(by the user)") : reason);
}

void RemoteDesktopPortal::stop()
{
    m_session.close();
    m_state = State::idle;
    m_keyboard = m_clipboard = false;
}

bool RemoteDesktopPortal::postKeycode(quint32 evdevCode, bool down)
{
    if (!canType())
        return false;
    QDBusMessage notify =
        PortalRequest::method(remoteDesktopInterface, QStringLiteral("NotifyKeyboardKeycode"));
    // The casts choose the D-Bus types, a signed key code and an unsigned state, where 1 is
    // pressed and 0 released.
    notify.setArguments(
        {sessionArgument(m_session.handle()), QVariantMap(), int(evdevCode), uint(down ? 1 : 0)});
    // The frontend handles calls on threads of its own: a key sent before
    // the last one was answered may reach the desktop first (V up before V
    // down), so each waits for the answer to the one before.
    const QDBusMessage reply = m_connection.call(notify, QDBus::Block, keyAnswerBound);
    // Running out of time also yields an error message, so a key unanswered after 1000 ms is
    // reported as not typed.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(Log::output()).noquote() << "Key not typed:" << reply.errorMessage();
        return false;
    }
    return true;
}
