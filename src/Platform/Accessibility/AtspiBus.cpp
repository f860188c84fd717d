#include "Platform/Accessibility/AtspiBus.h"

#include <atspi/atspi.h>

#include <future>

namespace {

// One request of another application waits at most this long: longer than
// the half second a toolkit takes to answer at most when the desktop is
// quiet, as a busy desktop makes it answer in a second or more.
constexpr int requestTimeoutMs = 1500;

gboolean runJob(gpointer data)
{
    (*static_cast<std::function<void()> *>(data))();
    return G_SOURCE_REMOVE;
}

void dropJob(gpointer data)
{
    delete static_cast<std::function<void()> *>(data);
}

} // namespace

AtspiBus &AtspiBus::shared()
{
    static AtspiBus bus;
    return bus;
}

AtspiBus::AtspiBus()
    : m_context(g_main_context_new())
    , m_loop(g_main_loop_new(m_context, FALSE))
{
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
    atspi_set_timeout(requestTimeoutMs, requestTimeoutMs);
    m_focusEvents = atspi_event_listener_new(&AtspiBus::onFocusEvent, this, nullptr);
    GError *error = nullptr;
    const bool registered =
        atspi_event_listener_register(m_focusEvents, "object:state-changed:focused", &error);
    if (error)
        g_error_free(error);
    return registered;
}

void AtspiBus::post(std::function<void()> job)
{
    g_main_context_invoke_full(m_context, G_PRIORITY_DEFAULT, &runJob,
                               new std::function<void()>(std::move(job)), &dropJob);
}

int AtspiBus::addFocusListener(FocusListener listener)
{
    const int id = ++m_nextListener;
    m_focusListeners.emplace(id, std::move(listener));
    return id;
}

void AtspiBus::removeFocusListener(int id)
{
    m_focusListeners.erase(id);
}

void AtspiBus::onFocusEvent(AtspiEvent *event, void *data)
{
    const auto *self = static_cast<AtspiBus *>(data);
    if (event->source && event->detail1 == 1) {
        for (const auto &entry : self->m_focusListeners)
            entry.second(event->source);
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}
