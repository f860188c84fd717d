/*
 * Presents the accessibility trees of other programs to BrowserCallWindows::check. The static
 * check sends a job to the worker, and the job builds an AtspiWindows there. Its windows call
 * lists the applications once, files them by pid and gives out Element objects that fetch
 * themselves from the bus when first read. They share one deadline, and an element answers none
 * once it has passed, so a slow application shortens the result instead of prolonging the wait.
 */
#include "Platform/Accessibility/AtspiWindows.h"

#include "Platform/Accessibility/AtspiWorker.h"

#include <atspi/atspi.h>

#include <algorithm>

namespace {

// A window count past this is an application's error, not windows to read.
constexpr int windowLimit = 1000;

using Role = AccessibleElement::Role;
using Deadline = std::shared_ptr<const QDeadlineTimer>;
using Object = std::shared_ptr<AtspiAccessible>;

// Takes over a reference handed out by libatspi.
Object own(AtspiAccessible *accessible)
{
    if (!accessible)
        return {};
    // Copies share this one reference, so an element's children keep it alive for as long as they
    // need it as their parent.
    return Object(accessible, [](AtspiAccessible *object) { g_object_unref(object); });
}

// The error of a failed read is dropped: the read counts as nothing.
bool failed(GError *error)
{
    // Frees the error but cannot clear the caller's pointer; a loop that passes the same variable
    // again has to set it to null itself.
    if (!error)
        return false;
    g_error_free(error);
    return true;
}

std::optional<Role> roleOf(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_INVALID:
        // An invalid role is no answer, while a valid one that is not listed here is reported as
        // other.
        return std::nullopt;
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
        return Role::window;
    case ATSPI_ROLE_PAGE_TAB:
        return Role::tab;
    case ATSPI_ROLE_PAGE_TAB_LIST:
        return Role::tabList;
    // Some engines name the page's own document a frame.
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_FRAME:
        return Role::webDocument;
    case ATSPI_ROLE_SCROLL_PANE:
        return Role::scrollPane;
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
        return Role::list;
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
        return Role::tree;
    case ATSPI_ROLE_TABLE:
        return Role::table;
    default:
        return Role::other;
    }
}

// One element of another application's tree, known by its parent and its
// place until it is first read: listing children costs one request, not one
// per child.
class Element final : public AccessibleElement
{
public:
    // Sends nothing to the bus; the parent is held so that the child can still be fetched later.
    Element(Object parent, int index, Deadline deadline)
        : m_parent(std::move(parent))
        , m_index(index)
        , m_deadline(std::move(deadline))
    {}

    std::optional<Role> role() const override
    {
        AtspiAccessible *accessible = object();
        // The deadline is checked after object(), because fetching the element may itself have
        // used up the time.
        if (!accessible || late())
            return std::nullopt;
        GError *error = nullptr;
        const AtspiRole role = atspi_accessible_get_role(accessible, &error);
        if (failed(error))
            return std::nullopt;
        return roleOf(role);
    }
    std::optional<QString> title() const override { return text(&atspi_accessible_get_name); }
    std::optional<QString> description() const override
    {
        return text(&atspi_accessible_get_description);
    }
    std::optional<QList<std::shared_ptr<AccessibleElement>>> children() const override
    {
        AtspiAccessible *accessible = object();
        if (!accessible || late())
            return std::nullopt;
        GError *error = nullptr;
        const int count = atspi_accessible_get_child_count(accessible, &error);
        if (failed(error) || count < 0)
            return std::nullopt;
        // The walk examines no more than this many; a larger count is never
        // read, whatever number the application claims.
        const int listed = std::min(count, BrowserCallWindows::maxElements);
        QList<std::shared_ptr<AccessibleElement>> children;
        children.reserve(listed);
        // object() above has filled m_object, which becomes the parent of each child. A count of 3
        // makes places 0, 1 and 2 without a further request.
        for (int i = 0; i < listed; ++i)
            children.append(std::make_shared<Element>(m_object, i, m_deadline));
        return children;
    }

private:
    bool late() const { return m_deadline->hasExpired(); }

    AtspiAccessible *object() const
    {
        if (!m_resolved) {
            // Set before the attempt, so a lookup that fails or comes too late is not repeated:
            // the element then answers none for the rest of its life.
            m_resolved = true;
            if (!late()) {
                GError *error = nullptr;
                AtspiAccessible *child =
                    atspi_accessible_get_child_at_index(m_parent.get(), m_index, &error);
                // Wrapped before the error is looked at, so the reference is released whichever
                // way the test goes.
                Object owned = own(child);
                if (!failed(error))
                    m_object = std::move(owned);
            }
        }
        return m_object.get();
    }

    // An empty name is no name.
    std::optional<QString> text(gchar *(*read)(AtspiAccessible *, GError **)) const
    {
        AtspiAccessible *accessible = object();
        if (!accessible || late())
            return std::nullopt;
        GError *error = nullptr;
        gchar *value = read(accessible, &error);
        // Copied before the buffer is freed. A null value gives an empty string and ends as none
        // below.
        const QString result = QString::fromUtf8(value);
        g_free(value);
        if (failed(error) || result.isEmpty())
            return std::nullopt;
        return result;
    }

    mutable Object m_object;
    mutable bool m_resolved = false;
    Object m_parent;
    int m_index = -1;
    Deadline m_deadline;
};

} // namespace

// Shared and not held by value, so elements that outlive this object still have a deadline to
// check.
AtspiWindows::AtspiWindows(QDeadlineTimer deadline)
    : m_deadline(std::make_shared<const QDeadlineTimer>(deadline))
{}

AtspiWindows::~AtspiWindows()
{
    // Elements are not affected, since windows() takes a further reference for the parent they
    // share.
    for (AtspiAccessible *application : std::as_const(m_applications))
        g_object_unref(application);
}

void AtspiWindows::readApplications()
{
    // Set even if the listing fails below, so a desktop that does not answer is asked only once.
    m_applicationsRead = true;
    const Object desktop = own(atspi_get_desktop(0));
    if (!desktop)
        return;
    GError *error = nullptr;
    const int count = atspi_accessible_get_child_count(desktop.get(), &error);
    if (failed(error))
        return;
    // When time runs out the applications found so far are kept, and the rest are missing as if
    // they were not running.
    for (int i = 0; i < count && !m_deadline->hasExpired(); ++i) {
        AtspiAccessible *application =
            atspi_accessible_get_child_at_index(desktop.get(), i, &error);
        if (failed(error) || !application) {
            error = nullptr;
            if (application)
                g_object_unref(application);
            continue;
        }
        const qint64 pid = atspi_accessible_get_process_id(application, &error);
        if (failed(error)) {
            error = nullptr;
            g_object_unref(application);
            continue;
        }
        // The reference from the call above passes to the map and is released in the destructor.
        m_applications.insert(pid, application);
    }
}

std::optional<QList<std::shared_ptr<AccessibleElement>>> AtspiWindows::windows(qint64 pid)
{
    // The list is kept from the first call on, so this object does not see an application that
    // starts later.
    if (!m_applicationsRead)
        readApplications();
    std::optional<QList<std::shared_ptr<AccessibleElement>>> windows;
    for (AtspiAccessible *application : m_applications.values(pid)) {
        if (m_deadline->hasExpired())
            break;
        GError *error = nullptr;
        const int count = atspi_accessible_get_child_count(application, &error);
        if (failed(error))
            continue;
        // An empty list says that an application answered and has no windows; none says that no
        // application of this process could be counted.
        if (!windows)
            windows.emplace();
        const Object parent = own(ATSPI_ACCESSIBLE(g_object_ref(application)));
        // Of a claimed 1200 windows the first 1000 are listed; a negative count adds nothing.
        for (int i = 0; i < std::min(count, windowLimit); ++i)
            windows->append(std::make_shared<Element>(parent, i, m_deadline));
    }
    return windows;
}

QCoro::Task<std::optional<BrowserCallWindows::Check>>
AtspiWindows::check(AtspiWorker &worker, QList<qint64> processes,
                    std::chrono::milliseconds deadline)
{
    if (!worker.isAvailable())
        co_return std::nullopt;
    // The reads stop with the caller's wait, however long the job queued.
    const QDeadlineTimer until(deadline);
    // Both captures are copies, so the job does not depend on the caller's variables while it
    // waits in the queue.
    auto reading = worker.offMain<BrowserCallWindows::Check>(deadline, [processes, until] {
        // Built inside the job, so its references are taken and dropped where the reads run.
        AtspiWindows desktop(until);
        return BrowserCallWindows::check(desktop, processes);
    });
    const std::optional<BrowserCallWindows::Check> answer = co_await reading;
    co_return answer;
}
