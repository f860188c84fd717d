/*
 * Asks the X11 clipboard manager to take over the clipboard's content and waits in a nested event
 * loop for its answer. handOver first rules out the cases with nothing to ask: no X11 connection,
 * a clipboard this process does not own, or no manager running. It then sends a conversion request
 * from a throwaway window, and a native event filter turns the reply into a result and ends the
 * loop. While that loop runs, Qt can go on answering the manager's reads.
 */
#include "Platform/Clipboard/ClipboardManagerHandOff.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <memory>

namespace ClipboardManagerHandOff {

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The 0 is only_if_exists: an unknown name gets a new atom, so XCB_ATOM_NONE below means the
    // request itself failed.
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t ownerOf(xcb_connection_t *connection, xcb_atom_t selection)
{
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection),
                                      nullptr),
        &free);
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// A window of our own to receive the manager's answer on.
class RequestorWindow
{
public:
    explicit RequestorWindow(xcb_connection_t *connection)
        : m_connection(connection)
        , m_id(xcb_generate_id(connection))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // Input-only and never mapped: the window serves as a return address and shows nothing.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_id, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    ~RequestorWindow()
    {
        xcb_destroy_window(m_connection, m_id);
        // xcb buffers requests, so without a flush the destroy could stay unsent.
        xcb_flush(m_connection);
    }
    RequestorWindow(const RequestorWindow &) = delete;
    RequestorWindow &operator=(const RequestorWindow &) = delete;

    xcb_window_t id() const { return m_id; }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_id;
};

// Ends `loop` at the manager's answer to the request made for `window`.
class AnswerWatch : public QAbstractNativeEventFilter
{
public:
    AnswerWatch(xcb_window_t window, QEventLoop &loop)
        : m_window(window)
        , m_loop(loop)
    {}

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // Selection owners answer through SendEvent, which sets the top bit: type 31 arrives as
        // 159, and 159 & 0x7f is 31 again.
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
        if (notify->requestor != m_window)
            return false;
        // A notify without a property is how a selection owner declines a conversion.
        m_answer = notify->property != XCB_ATOM_NONE ? Result::Taken : Result::Refused;
        m_loop.quit();
        return true;
    }

    Result answer() const { return m_answer; }

private:
    xcb_window_t m_window;
    QEventLoop &m_loop;
    // Stays as it is when the timer, not an answer, ends the loop.
    Result m_answer = Result::TimedOut;
};

} // namespace

Result handOver(std::chrono::milliseconds bound)
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !QGuiApplication::clipboard()->ownsClipboard())
        return Result::NotOwned;
    const xcb_atom_t manager = atom(connection, "CLIPBOARD_MANAGER");
    if (manager == XCB_ATOM_NONE || ownerOf(connection, manager) == XCB_WINDOW_NONE)
        return Result::NoManager;
    const RequestorWindow window(connection);
    QEventLoop loop;
    AnswerWatch watch(window.id(), loop);
    qGuiApp->installNativeEventFilter(&watch);
    xcb_convert_selection(connection, window.id(), manager, atom(connection, "SAVE_TARGETS"),
                          atom(connection, "VELMORA_CLIPBOARD_SAVED"), XCB_CURRENT_TIME);
    // The loop would otherwise wait for the answer to a request still in xcb's buffer.
    xcb_flush(connection);
    // `loop` is the timer's context object, so a shot still pending after an early answer is
    // dropped with the loop.
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    loop.exec();
    qGuiApp->removeNativeEventFilter(&watch);
    return watch.answer();
}

} // namespace ClipboardManagerHandOff
