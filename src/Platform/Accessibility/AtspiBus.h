#pragma once

#include <functional>
#include <map>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiEvent AtspiEvent;
typedef struct _AtspiEventListener AtspiEventListener;

// The process's one connection to the accessibility bus. libatspi keeps its
// state per process and is not thread-safe: it is set up once, on one
// thread whose GLib context lives as long as the process, and never shut
// down, since setting it up again after an exit is not safe. Every worker
// hands its requests to this thread.
class AtspiBus
{
public:
    // Made on first use; the first call waits for the set-up. Every
    // connection libatspi opens is served on the bus thread, also those it
    // would hand to GLib's default context, which Qt's event loop runs.
    static AtspiBus &shared();

    ~AtspiBus();
    AtspiBus(const AtspiBus &) = delete;
    AtspiBus &operator=(const AtspiBus &) = delete;

    // Queues a job on the bus thread; jobs run in the order posted. Posted
    // from the bus thread itself, the job runs at once.
    void post(std::function<void()> job);
    // Whether the bus could be reached and focus changes are followed.
    bool isAvailable() const { return m_available; }

    // On the bus thread only. Every element that gains the focus is handed
    // to `listener` until it is removed. The bus registers for focus events
    // once for the process: a registration withdrawn from the registry ends
    // the events of every listener of the process, not only its own.
    using FocusListener = std::function<void(AtspiAccessible *source)>;
    int addFocusListener(FocusListener listener);
    void removeFocusListener(int id);

    // On the bus thread only. What an event says of its source: an element
    // gained or lost the focus, a window became active or stopped being so.
    struct Change
    {
        enum class Kind { focus, windowActive };
        Kind kind;
        bool on;
    };
    using ChangeListener = std::function<void(AtspiAccessible *source, Change change)>;
    int addChangeListener(ChangeListener listener);
    void removeChangeListener(int id);

private:
    AtspiBus();
    bool setUp();
    static void onEvent(AtspiEvent *event, void *self);
    void dispatch(const AtspiEvent &event) const;

    GMainContext *m_context = nullptr;
    GMainLoop *m_loop = nullptr;
    AtspiEventListener *m_events = nullptr;
    // Bus thread only.
    std::map<int, ChangeListener> m_changeListeners;
    int m_nextListener = 0;
    // Set before shared() hands the bus out; read only afterwards.
    bool m_available = false;
    std::thread m_thread;
};
