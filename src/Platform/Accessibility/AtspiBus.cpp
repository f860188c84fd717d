#include "Platform/Accessibility/AtspiBus.h"

#include <atspi/atspi.h>
// Not whole by itself: needs the types of the header above.
#include <atspi/atspi-gmain.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <future>
#include <optional>

namespace {

// One request of another application waits at most this long. A toolkit
// answers within tens of milliseconds even with every core busy; a request
// that takes longer holds every read queued behind it, and a fresh read is
// worth more than its late answer. An application that has just started
// gets longer.
constexpr int requestTimeoutMs = 500;
constexpr int startupTimeoutMs = 1500;

gboolean runJob(gpointer data)
{
    (*static_cast<std::function<void()> *>(data))();
    return G_SOURCE_REMOVE;
}

void dropJob(gpointer data)
{
    delete static_cast<std::function<void()> *>(data);
}

// The context the bus thread runs; set before that thread starts.
std::atomic<GMainContext *> busContext{nullptr};

using ConnectionSetup = void (*)(DBusConnection *, GMainContext *);

ConnectionSetup librarySetup()
{
    static const auto setup = reinterpret_cast<ConnectionSetup>(
        dlsym(RTLD_NEXT, "atspi_dbus_connection_setup_with_g_main"));
    return setup;
}

} // namespace

// libatspi opens a direct connection to each application it talks to and
// serves it from GLib's default context, whatever context it was given.
// Qt's event loop dispatches that context on the interface thread, which
// then ran the library's handlers beside the bus thread's calls on the
// same connection and crashed. The library reaches this function through
// the dynamic linker, so this definition takes its place and serves every
// connection from the bus thread's context.
extern "C" void atspi_dbus_connection_setup_with_g_main(DBusConnection *connection,
                                                        GMainContext *context)
{
    GMainContext *const bus = busContext.load();
    if (bus && (!context || context == g_main_context_default()))
        context = bus;
    librarySetup()(connection, context);
}

AtspiBus &AtspiBus::shared()
{
    static AtspiBus bus;
    return bus;
}

AtspiBus::AtspiBus()
    : m_context(g_main_context_new())
    , m_loop(g_main_loop_new(m_context, FALSE))
{
    busContext.store(m_context);
    std::promise<bool> ready;
    std::future<bool> setUpDone = ready.get_future();
    m_thread = std::thread([this, ready = std::move(ready)]() mutable {
        g_main_context_push_thread_default(m_context);
        ready.set_value(setUp());
        g_main_loop_run(m_loop);
        g_main_context_pop_thread_default(m_context);
    });
    m_available = setUpDone.get();
}

// At exit. libatspi stays set up and its connection stays on the context,
// so the context is kept too.
AtspiBus::~AtspiBus()
{
    post([this] { g_main_loop_quit(m_loop); });
    m_thread.join();
}

bool AtspiBus::setUp()
{
    // 0: set up now, 1: already set up, anything else: no bus.
    if (atspi_init() > 1)
        return false;
    atspi_set_main_context(m_context);
    atspi_set_timeout(requestTimeoutMs, startupTimeoutMs);
    m_events = atspi_event_listener_new(&AtspiBus::onEvent, this, nullptr);
    // The focus and the windows' active state: a field the user left by a
    // click elsewhere, a key of the window manager or a closed window.
    bool registered = true;
    for (const char *type : {"object:state-changed:focused", "object:state-changed:active",
                             "window:activate", "window:deactivate"}) {
        GError *error = nullptr;
        registered = atspi_event_listener_register(m_events, type, &error) && registered;
        if (error)
            g_error_free(error);
    }
    return registered;
}

void AtspiBus::post(std::function<void()> job)
{
    g_main_context_invoke_full(m_context, G_PRIORITY_DEFAULT, &runJob,
                               new std::function<void()>(std::move(job)), &dropJob);
}

int AtspiBus::addFocusListener(FocusListener listener)
{
    return addChangeListener(
        [listener = std::move(listener)](AtspiAccessible *source, Change change) {
            if (change.kind == Change::Kind::focus && change.on)
                listener(source);
        });
}

void AtspiBus::removeFocusListener(int id)
{
    removeChangeListener(id);
}

int AtspiBus::addChangeListener(ChangeListener listener)
{
    const int id = ++m_nextListener;
    m_changeListeners.emplace(id, std::move(listener));
    return id;
}

void AtspiBus::removeChangeListener(int id)
{
    m_changeListeners.erase(id);
}

void AtspiBus::onEvent(AtspiEvent *event, void *data)
{
    if (event->source && event->type)
        static_cast<const AtspiBus *>(data)->dispatch(*event);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void AtspiBus::dispatch(const AtspiEvent &event) const
{
    const char *type = event.type;
    const bool on = event.detail1 == 1;
    std::optional<Change> change;
    if (std::strcmp(type, "object:state-changed:focused") == 0)
        change = Change{Change::Kind::focus, on};
    else if (std::strcmp(type, "object:state-changed:active") == 0)
        change = Change{Change::Kind::windowActive, on};
    else if (std::strcmp(type, "window:activate") == 0)
        change = Change{Change::Kind::windowActive, true};
    else if (std::strcmp(type, "window:deactivate") == 0)
        change = Change{Change::Kind::windowActive, false};
    if (!change)
        return;
    for (const auto &entry : m_changeListeners)
        entry.second(event.source, *change);
}
