/*
 * Reads meetings from Evolution Data Server and reports when they may have changed. A worker runs
 * a GLib main loop on its own thread; the public methods post jobs to it and await futures, so
 * blocking store calls stay off the caller's thread. A read checks access, opens or reuses a
 * client for each enabled calendar and turns the event instances in the window into CalendarEvent
 * values. Store signals arrive on the worker thread and go out as queued calls to the registered
 * change streams.
 */
#include "Platform/Calendar/EdsCalendarSource.h"

#include "Meetings/Calendar/CalendarLog.h"
#include "Meetings/Calendar/CallLinkDetector.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QTimeZone>

#include <qcoro/qcorofuture.h>

#include <libecal/libecal.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

struct GObjectUnref
{
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// The C getters return null for absent text; that becomes a null QString here, so callers can test
// isEmpty.
QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QString errorText(const GError *error)
{
    return error ? fromUtf8(error->message) : QStringLiteral("unknown error");
}

// "mailto:Ann@Example.com" -> "ann@example.com".
QString address(const char *value)
{
    QString text = fromUtf8(value).trimmed();
    // The prefix is 7 characters long. Own addresses and participants both pass through this
    // function, so they compare without regard to case or prefix.
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        text = text.mid(7);
    return text.toLower();
}

// The time's own zone wins; a floating time is read in the fallback zone. For example, 09:00 in a
// zone two hours ahead of UTC becomes 07:00 UTC.
QDateTime toDateTime(ICalTime *time, ICalTimezone *fallbackZone)
{
    ICalTimezone *zone = i_cal_time_get_timezone(time);
    const time_t seconds = i_cal_time_as_timet_with_zone(time, zone ? zone : fallbackZone);
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

// A participant property (ORGANIZER or ATTENDEE) as the participant rule
// reads it.
std::optional<CalendarEventSource::Participant> participant(ICalProperty *property,
                                                            const QSet<QString> &ownAddresses)
{
    // An event without an organizer arrives here as null and adds no participant.
    if (!property)
        return std::nullopt;
    CalendarEventSource::Participant p;
    p.isCurrentUser = ownAddresses.contains(address(i_cal_property_get_value_as_string(property)));
    if (ICalParameter *cn = i_cal_property_get_first_parameter(property, I_CAL_CN_PARAMETER)) {
        p.name = fromUtf8(i_cal_parameter_get_cn(cn));
        g_object_unref(cn);
    }
    // Without a CUTYPE parameter the type keeps the default of Participant.
    if (ICalParameter *type =
            i_cal_property_get_first_parameter(property, I_CAL_CUTYPE_PARAMETER)) {
        switch (i_cal_parameter_get_cutype(type)) {
        case I_CAL_CUTYPE_INDIVIDUAL:
            p.type = CalendarEventSource::Participant::Type::person;
            break;
        case I_CAL_CUTYPE_UNKNOWN:
        case I_CAL_CUTYPE_NONE:
            p.type = CalendarEventSource::Participant::Type::unknown;
            break;
        // Rooms, resources and groups end up here, apart from people and from entries of unknown
        // kind.
        default:
            p.type = CalendarEventSource::Participant::Type::other;
            break;
        }
        g_object_unref(type);
    }
    return p;
}

// Lists the organizer first, then the attendees. Nothing is merged here, so an organizer who is
// also an attendee appears twice.
QList<CalendarEventSource::Participant> participants(ICalComponent *component,
                                                     const QSet<QString> &ownAddresses)
{
    QList<CalendarEventSource::Participant> list;
    ICalProperty *organizer =
        i_cal_component_get_first_property(component, I_CAL_ORGANIZER_PROPERTY);
    if (const auto p = participant(organizer, ownAddresses))
        list.append(*p);
    if (organizer)
        g_object_unref(organizer);
    // The position of this walk is kept inside the component, so the body must not start another
    // property walk on the same component. Each returned property is a reference of its own and is
    // released once read.
    for (ICalProperty *attendee =
             i_cal_component_get_first_property(component, I_CAL_ATTENDEE_PROPERTY);
         attendee;
         attendee = i_cal_component_get_next_property(component, I_CAL_ATTENDEE_PROPERTY)) {
        if (const auto p = participant(attendee, ownAddresses))
            list.append(*p);
        g_object_unref(attendee);
    }
    return list;
}

// Returns nullopt when the property is absent, which stays distinct from a property that is
// present but empty.
std::optional<QString> propertyText(ICalComponent *component, ICalPropertyKind kind)
{
    ICalProperty *property = i_cal_component_get_first_property(component, kind);
    if (!property)
        return std::nullopt;
    const QString text = fromUtf8(i_cal_property_get_value_as_string(property));
    g_object_unref(property);
    return text;
}

} // namespace

// The thread that owns every store object. State below is touched only on it,
// except the access state and the list of change streams.
class EdsCalendarSource::Worker
{
public:
    Worker()
    {
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        // Started last, once the context and loop exist. Making the context the thread default
        // before any store object is created brings their signals to this loop. The store is
        // closed after the loop ends but still on this thread, with the context still in place.
        m_thread = std::thread([this] {
            g_main_context_push_thread_default(m_context);
            g_main_loop_run(m_loop);
            closeStore();
            g_main_context_pop_thread_default(m_context);
        });
    }

    ~Worker()
    {
        // Quitting is posted rather than called directly: a quit that came before g_main_loop_run
        // would be lost. Jobs queued earlier run first, and the join keeps the members alive until
        // they are done.
        post([this] { g_main_loop_quit(m_loop); });
        m_thread.join();
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    // Runs `job` on the thread, in order.
    void post(std::function<void()> job)
    {
        // The job moves to the heap because it outlives this call; the destroy callback deletes it
        // after it has run. Called on the worker thread itself, the job runs at once instead of
        // being queued.
        auto *heap = new std::function<void()>(std::move(job));
        g_main_context_invoke_full(
            m_context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()> *>(data))();
                return G_SOURCE_REMOVE;
            },
            heap, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
    }

    template<typename T>
    QFuture<T> run(std::function<T()> job)
    {
        // std::function needs a copyable callable and QPromise can only be moved, so the promise
        // is held through a shared_ptr.
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        QFuture<T> future = promise->future();
        post([promise, job = std::move(job)] {
            promise->addResult(job());
            promise->finish();
        });
        return future;
    }

    CalendarAccess access() const { return m_access.load(); }

    // On the thread: connects to the store when needed and works out access.
    CalendarAccess checkAccess()
    {
        ensureRegistry();
        const QList<ESource *> sources = enabledCalendars();
        // No enabled calendar and no reachable store look the same here: both give an empty list
        // and so notDetermined.
        const CalendarAccess access =
            sources.isEmpty() ? CalendarAccess::notDetermined : CalendarAccess::fullAccess;
        // enabledCalendars hands over one reference per source, which its caller has to release.
        for (ESource *source : sources)
            g_object_unref(source);
        setAccess(access);
        return access;
    }

    QList<CalendarEvent> read(const QDateTime &from, const QDateTime &to)
    {
        // Access is worked out afresh, since calendars may have changed since the caller looked.
        // Passing this check also guarantees a registry, which ownAddresses uses without testing.
        if (checkAccess() != CalendarAccess::fullAccess)
            return {};
        const QSet<QString> own = ownAddresses();
        QList<CalendarEvent> events;
        const QList<ESource *> sources = enabledCalendars();
        for (ESource *source : sources) {
            // A calendar that cannot be opened is skipped, and the others still contribute their
            // events.
            if (ECalClient *client = clientFor(source))
                readInstances(client, source, from, to, own, events);
            g_object_unref(source);
        }
        CalendarEventSource::sortInEventOrder(events);
        qCDebug(Log::calendar(), "Calendar read: %lld events in the window",
                static_cast<long long>(events.size()));
        return events;
    }

    void addStream(CalendarChanges *stream)
    {
        std::lock_guard guard(m_streamsLock);
        m_streams.insert(stream);
    }
    void removeStream(CalendarChanges *stream)
    {
        std::lock_guard guard(m_streamsLock);
        m_streams.remove(stream);
    }

private:
    struct Calendar
    {
        // Members are destroyed in reverse order, so the view is released before its client.
        GObjectPtr<ECalClient> client;
        GObjectPtr<ECalClientView> view;
    };

    // Any thread.
    void notifyStreams()
    {
        std::lock_guard guard(m_streamsLock);
        for (CalendarChanges *stream : std::as_const(m_streams)) {
            // The queued call runs in the stream's own thread, and Qt drops it if the stream is
            // destroyed first. Holding the lock keeps a stream from finishing its removal while a
            // call is being posted to it.
            QMetaObject::invokeMethod(
                stream, [stream] { stream->notify(); }, Qt::QueuedConnection);
        }
    }

    void setAccess(CalendarAccess access)
    {
        // exchange returns the previous value, so streams hear of a transition only: the first
        // move from notDetermined to fullAccess notifies, a repeated fullAccess does not.
        if (m_access.exchange(access) != access)
            notifyStreams();
    }

    // The list of changed objects is ignored; a stream learns only that something changed and has
    // to read again for details.
    static void changed(gpointer, gpointer, gpointer self)
    {
        static_cast<Worker *>(self)->notifyStreams();
    }
    static void sourcesChanged(ESourceRegistry *, ESource *, gpointer self)
    {
        static_cast<Worker *>(self)->notifyStreams();
    }

    void ensureRegistry()
    {
        // A failed attempt leaves the registry null, so the next access check tries again; once
        // open, it is kept until the worker closes.
        if (m_registry)
            return;
        GError *error = nullptr;
        m_registry.reset(e_source_registry_new_sync(nullptr, &error));
        if (!m_registry) {
            qCWarning(Log::calendar(), "Calendar store unavailable: %s",
                      qUtf8Printable(errorText(error)));
            g_clear_error(&error);
            return;
        }
        // The registry signals for every kind of source, so a change to a mail account also wakes
        // the streams.
        for (const char *signal : {"source-added", "source-removed", "source-changed",
                                   "source-enabled", "source-disabled"})
            g_signal_connect(m_registry.get(), signal, G_CALLBACK(sourcesChanged), this);
    }

    QList<ESource *> enabledCalendars()
    {
        QList<ESource *> list;
        if (!m_registry)
            return list;
        GList *sources =
            e_source_registry_list_enabled(m_registry.get(), E_SOURCE_EXTENSION_CALENDAR);
        for (GList *it = sources; it; it = it->next)
            list.append(static_cast<ESource *>(it->data));
        // Frees only the list nodes; the references to the sources have moved into the returned
        // list.
        g_list_free(sources);
        return list;
    }

    // The user's own addresses: the mail identities and each calendar's own.
    QSet<QString> ownAddresses()
    {
        QSet<QString> own;
        GList *identities =
            e_source_registry_list_enabled(m_registry.get(), E_SOURCE_EXTENSION_MAIL_IDENTITY);
        for (GList *it = identities; it; it = it->next) {
            auto *extension = static_cast<ESourceMailIdentity *>(e_source_get_extension(
                static_cast<ESource *>(it->data), E_SOURCE_EXTENSION_MAIL_IDENTITY));
            const QString mail = address(e_source_mail_identity_get_address(extension));
            if (!mail.isEmpty())
                own.insert(mail);
        }
        // Here the sources themselves are released too, as only their addresses were needed.
        g_list_free_full(identities, g_object_unref);
        for (const auto &[uid, calendar] : m_calendars) {
            gchar *value = nullptr;
            if (e_client_get_backend_property_sync(E_CLIENT(calendar.client.get()),
                                                   E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS, &value,
                                                   nullptr, nullptr)) {
                const QString mail = address(value);
                if (!mail.isEmpty())
                    own.insert(mail);
            }
            // The value stays null when the backend gives no address, and g_free accepts null.
            g_free(value);
        }
        return own;
    }

    // Returns a client owned by m_calendars, opening it on first use and reusing it by source UID
    // after that. A failure returns null and is not remembered, so the next read tries to connect
    // again.
    ECalClient *clientFor(ESource *source)
    {
        const QString uid = fromUtf8(e_source_get_uid(source));
        if (const auto found = m_calendars.find(uid); found != m_calendars.end())
            return found->second.client.get();
        GError *error = nullptr;
        // Waits until the backend is online: a bounded wait stalled every
        // connect for its whole length.
        EClient *client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                                    guint32(-1), nullptr, &error);
        if (!client) {
            qCWarning(Log::calendar(), "Calendar %s could not be opened: %s", qUtf8Printable(uid),
                      qUtf8Printable(errorText(error)));
            g_clear_error(&error);
            return nullptr;
        }
        Calendar calendar;
        calendar.client.reset(E_CAL_CLIENT(client));
        e_cal_client_set_default_timezone(calendar.client.get(), e_cal_util_get_system_timezone());
        ECalClientView *view = nullptr;
        // The query "#t" matches every object. Without the initial-notify flag the view reports
        // later changes only, so opening a calendar does not announce its existing events. The
        // handlers are connected before the view starts so that no change slips between.
        if (e_cal_client_get_view_sync(calendar.client.get(), "#t", &view, nullptr, &error)) {
            calendar.view.reset(view);
            e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
            for (const char *signal : {"objects-added", "objects-modified", "objects-removed"})
                g_signal_connect(view, signal, G_CALLBACK(changed), this);
            e_cal_client_view_start(view, &error);
        }
        // Covers both a view that could not be made and one that did not start. The client is
        // still cached, so the calendar stays readable without change signals.
        if (error) {
            qCWarning(Log::calendar(), "Calendar %s sends no changes: %s", qUtf8Printable(uid),
                      qUtf8Printable(errorText(error)));
            g_clear_error(&error);
        }
        return m_calendars.emplace(uid, std::move(calendar)).first->second.client.get();
    }

    // Context for the instance callback. The pointers are borrowed, which works because the
    // generating call is synchronous and its arguments outlive it.
    struct Reading
    {
        ESource *source;
        ICalTimezone *zone;
        const QSet<QString> *own;
        QList<CalendarEvent> *events;
    };

    // Called once for each occurrence in the window. It returns TRUE even for skipped entries,
    // because FALSE would end the enumeration and lose the remaining ones.
    static gboolean instance(ICalComponent *component, ICalTime *start, ICalTime *end,
                             gpointer data, GCancellable *, GError **)
    {
        auto *reading = static_cast<Reading *>(data);
        const char *uid = i_cal_component_get_uid(component);
        // A start that is a date without a time marks an all-day event, which is left out.
        if (!uid || !start || !end || i_cal_time_is_date(start))
            return TRUE;
        CalendarEvent event;
        // Occurrences of a recurring event share this UID, so the id alone does not tell them
        // apart; the start time does.
        event.id = fromUtf8(uid);
        event.title = fromUtf8(i_cal_component_get_summary(component)).trimmed();
        event.start = toDateTime(start, reading->zone);
        event.end = toDateTime(end, reading->zone);
        event.calendarTitle = fromUtf8(e_source_get_display_name(reading->source));
        event.participants =
            CalendarEventSource::participantNames(participants(component, *reading->own));
        std::optional<QUrl> url;
        // An empty URL property is treated like a missing one, so the detector gets no blank link.
        if (const auto text = propertyText(component, I_CAL_URL_PROPERTY); text && !text->isEmpty())
            url = QUrl(*text);
        const char *location = i_cal_component_get_location(component);
        const char *description = i_cal_component_get_description(component);
        event.callApp = CallLinkDetector::app(
            url, location ? std::optional(fromUtf8(location)) : std::nullopt,
            description ? std::optional(fromUtf8(description)) : std::nullopt);
        reading->events->append(std::move(event));
        return TRUE;
    }

    void readInstances(ECalClient *client, ESource *source, const QDateTime &from,
                       const QDateTime &to, const QSet<QString> &own, QList<CalendarEvent> &events)
    {
        Reading reading{source, e_cal_util_get_system_timezone(), &own, &events};
        // Expands recurring events, so a daily meeting in a three-day window reaches the callback
        // three times.
        e_cal_client_generate_instances_sync(client, time_t(from.toSecsSinceEpoch()),
                                             time_t(to.toSecsSinceEpoch()), nullptr, instance,
                                             &reading);
    }

    void closeStore()
    {
        for (auto &[uid, calendar] : m_calendars) {
            if (calendar.view) {
                // The handlers carry a raw pointer to this worker. They are cut before the
                // references are dropped, since an object held elsewhere could otherwise still
                // signal a worker that is gone.
                g_signal_handlers_disconnect_by_data(calendar.view.get(), this);
                e_cal_client_view_stop(calendar.view.get(), nullptr);
            }
        }
        m_calendars.clear();
        if (m_registry)
            g_signal_handlers_disconnect_by_data(m_registry.get(), this);
        m_registry.reset();
    }

    GMainContext *m_context = nullptr;
    GMainLoop *m_loop = nullptr;
    std::thread m_thread;
    // Atomic so that access() can answer from any thread without waiting for a store job.
    std::atomic<CalendarAccess> m_access{CalendarAccess::notDetermined};
    GObjectPtr<ESourceRegistry> m_registry;
    // Opened calendars by source UID; a calendar that failed to connect has no entry.
    std::map<QString, Calendar> m_calendars;
    std::mutex m_streamsLock;
    QSet<CalendarChanges *> m_streams;
};

namespace {

// A change stream that stops being fed before it goes.
class EdsChanges final : public CalendarChanges
{
public:
    explicit EdsChanges(std::shared_ptr<EdsCalendarSource::Worker> worker)
        : m_worker(std::move(worker))
    {
        m_worker->addStream(this);
    }
    // Removal waits for the streams lock, so no notification is being posted to this object once
    // its members start to go.
    ~EdsChanges() override { m_worker->removeStream(this); }

private:
    // Shared ownership lets a stream outlive the EdsCalendarSource that made it, with the worker
    // thread still running.
    std::shared_ptr<EdsCalendarSource::Worker> m_worker;
};

} // namespace

EdsCalendarSource::EdsCalendarSource()
    : m_worker(std::make_shared<Worker>())
{
    // The store answers in the background; a change of access is signalled.
    Worker *worker = m_worker.get();
    // The raw pointer is enough, because the worker's destructor lets queued jobs run before it
    // joins the thread.
    worker->post([worker] { worker->checkAccess(); });
}

EdsCalendarSource::~EdsCalendarSource() = default;

// Gives the last known state without asking the store; until the first check has finished this is
// notDetermined.
CalendarAccess EdsCalendarSource::access()
{
    return m_worker->access();
}

QCoro::Task<CalendarAccess> EdsCalendarSource::requestAccess()
{
    Worker *worker = m_worker.get();
    QFuture<CalendarAccess> future =
        worker->run<CalendarAccess>([worker] { return worker->checkAccess(); });
    const CalendarAccess access = co_await future;
    co_return access;
}

QCoro::Task<QList<CalendarEvent>> EdsCalendarSource::events(QDateTime from, QDateTime to)
{
    // Answers at once from the last known state. An empty list can therefore mean no access as
    // well as no meetings.
    if (access() != CalendarAccess::fullAccess)
        co_return QList<CalendarEvent>{};
    Worker *worker = m_worker.get();
    // The window is captured by value, so the job does not depend on the coroutine's frame.
    QFuture<QList<CalendarEvent>> future =
        worker->run<QList<CalendarEvent>>([worker, from, to] { return worker->read(from, to); });
    const QList<CalendarEvent> events = co_await future;
    co_return events;
}

std::unique_ptr<CalendarChanges> EdsCalendarSource::changes()
{
    return std::make_unique<EdsChanges>(m_worker);
}
