// Every page of the design preview as an assistive technology and a keyboard
// user meet it: the preview runs on the X server with the accessibility bus
// of scripts/with-test-services, its tree is read over that bus, and Tab is
// pressed through XTest until the focus comes round again. No push button,
// toggle, check box, slider, spin button or text field may be without a
// name (a placeholder is not announced), and the focus must land on each.

#include "Platform/Accessibility/AtspiBus.h"

#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) break the headers above.
#include "support/UserKeyboard.h"

#include <X11/keysym.h>

namespace {

struct Control
{
    std::string path;
    std::string role;
    std::string name;
    std::string parent;
    // A disabled control is named but takes no focus.
    bool enabled = true;
    // A part of a list item (a history row's copy button) takes no focus of
    // its own: the item's keys press it.
    bool partOfAnItem = false;
};

bool isControl(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_SLIDER:
    case ATSPI_ROLE_SPIN_BUTTON:
        return true;
    default:
        return false;
    }
}

bool isTextField(AtspiRole role)
{
    return role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_PASSWORD_TEXT;
}

std::string pathOf(AtspiAccessible *accessible)
{
    return ATSPI_OBJECT(accessible)->path ? ATSPI_OBJECT(accessible)->path : "";
}

std::string take(gchar *text)
{
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

bool hasState(AtspiAccessible *accessible, AtspiStateType state)
{
    AtspiStateSet *states = atspi_accessible_get_state_set(accessible);
    const bool result = states && atspi_state_set_contains(states, state);
    if (states)
        g_object_unref(states);
    return result;
}

void collect(AtspiAccessible *accessible, const std::string &parent, std::vector<Control> &controls,
             int depth, AtspiRole parentRole = ATSPI_ROLE_INVALID)
{
    if (depth > 60 || !hasState(accessible, ATSPI_STATE_SHOWING))
        return;
    const AtspiRole role = atspi_accessible_get_role(accessible, nullptr);
    const bool field = isTextField(role) && hasState(accessible, ATSPI_STATE_EDITABLE);
    if (isControl(role) || field) {
        controls.push_back(
            {pathOf(accessible), take(atspi_accessible_get_role_name(accessible, nullptr)),
             take(atspi_accessible_get_name(accessible, nullptr)), parent,
             hasState(accessible, ATSPI_STATE_SENSITIVE),
             parentRole == ATSPI_ROLE_LIST_ITEM && !hasState(accessible, ATSPI_STATE_FOCUSABLE)});
    }
    const int count = atspi_accessible_get_child_count(accessible, nullptr);
    for (int i = 0; i < count; ++i) {
        if (AtspiAccessible *child = atspi_accessible_get_child_at_index(accessible, i, nullptr)) {
            collect(child, pathOf(accessible), controls, depth + 1, role);
            g_object_unref(child);
        }
    }
}

// The preview's application on the bus, once it is there.
std::optional<std::vector<Control>> controlsOf(qint64 pid)
{
    std::promise<std::optional<std::vector<Control>>> promise;
    auto result = promise.get_future();
    AtspiBus::shared().post([pid, &promise] {
        AtspiAccessible *desktop = atspi_get_desktop(0);
        std::optional<std::vector<Control>> found;
        const int count = atspi_accessible_get_child_count(desktop, nullptr);
        for (int i = 0; i < count && !found; ++i) {
            AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app)
                continue;
            if (atspi_accessible_get_process_id(app, nullptr) == guint(pid)) {
                std::vector<Control> controls;
                const int windows = atspi_accessible_get_child_count(app, nullptr);
                for (int w = 0; w < windows; ++w) {
                    if (AtspiAccessible *window =
                            atspi_accessible_get_child_at_index(app, w, nullptr)) {
                        collect(window, std::string(), controls, 0);
                        g_object_unref(window);
                    }
                }
                if (windows > 0)
                    found = std::move(controls);
            }
            g_object_unref(app);
        }
        g_object_unref(desktop);
        promise.set_value(std::move(found));
    });
    return result.get();
}

// The elements of one process that took the focus, in order.
class FocusLog
{
public:
    explicit FocusLog(qint64 pid)
    {
        std::promise<int> added;
        auto id = added.get_future();
        AtspiBus::shared().post([this, pid, &added] {
            added.set_value(
                AtspiBus::shared().addFocusListener([this, pid](AtspiAccessible *source) {
                    if (atspi_accessible_get_process_id(source, nullptr) != guint(pid))
                        return;
                    const std::lock_guard lock(m_mutex);
                    m_paths.push_back(pathOf(source));
                    m_changed.notify_all();
                }));
        });
        m_id = id.get();
    }
    ~FocusLog()
    {
        std::promise<void> removed;
        AtspiBus::shared().post([this, &removed] {
            AtspiBus::shared().removeFocusListener(m_id);
            removed.set_value();
        });
        removed.get_future().wait();
    }

    // The next focus after the `seen`-th, or nothing by the deadline.
    std::optional<std::string> waitPast(size_t seen, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, timeout, [&] { return m_paths.size() > seen; }))
            return std::nullopt;
        return m_paths.back();
    }
    size_t size()
    {
        const std::lock_guard lock(m_mutex);
        return m_paths.size();
    }
    std::vector<std::string> paths()
    {
        const std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    int m_id = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_paths;
};

// The keys a user presses, into the preview's window.
class Keyboard
{
public:
    // Raises the window and gives it the input focus.
    static bool focus(unsigned long window)
    {
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
        return true;
    }
    void tab() { m_keys.tap(m_keys.code(XK_Tab)); }
    void down() { m_keys.tap(m_keys.code(XK_Down)); }
    void up() { m_keys.tap(m_keys.code(XK_Up)); }

private:
    UserKeyboard m_keys;
};

QProcessEnvironment previewEnvironment(const TestSupport::ScratchDir &scratch)
{
    QDir().mkpath(scratch.file(QStringLiteral("runtime")));
    QProcessEnvironment env =
        ProcessRunner::appEnvironment(scratch.file(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.file(QStringLiteral("config")));
    env.insert(QStringLiteral("VELMORA_DATA_DIR"), scratch.file(QStringLiteral("data")));
    env.insert(QStringLiteral("VELMORA_REDUCE_MOTION"), QStringLiteral("1"));
    return env;
}

std::optional<unsigned long> windowId(const QByteArray &out)
{
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("WINDOW_ID=")) {
            bool ok = false;
            const unsigned long id = line.mid(10).trimmed().toULong(&ok, 0);
            if (ok)
                return id;
        }
    }
    return std::nullopt;
}

std::string describe(const Control &control)
{
    return control.role + " \"" + control.name + "\" " + control.path;
}

} // namespace

class DesignPreviewAccessibilityTest : public testing::TestWithParam<const char *>
{};

TEST_P(DesignPreviewAccessibilityTest, EveryControlIsNamedAndTabReachesIt)
{
    if (!qEnvironmentVariableIsSet("DISPLAY") ||
        !qEnvironmentVariableIsSet("VELMORA_TEST_ACCESSIBILITY"))
        GTEST_SKIP() << "needs the X server and accessibility bus of scripts/with-test-services";
    ASSERT_TRUE(AtspiBus::shared().isAvailable());
    Keyboard keyboard;

    TestSupport::ScratchDir scratch;
    ProcessRunner::Running preview(
        QStringLiteral(VELMORA_BINARY),
        {QStringLiteral("--design-preview"), QString::fromLatin1(GetParam())},
        previewEnvironment(scratch));
    ASSERT_TRUE(preview.waitForOutput(QStringLiteral("WINDOW_ID="), 120000))
        << preview.err().toStdString();
    ASSERT_TRUE(preview.waitForOutput(QStringLiteral("\n"), 5000));
    const auto window = windowId(preview.out());
    ASSERT_TRUE(window) << preview.out().toStdString();

    // The tree, once the application and its window are on the bus and the
    // page's controls have been laid out (the count stops changing).
    std::vector<Control> controls;
    size_t previous = 0;
    int stable = 0;
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && stable < 3;) {
        const auto found = controlsOf(preview.pid());
        if (found && !found->empty() && found->size() == previous)
            ++stable;
        else
            stable = 0;
        if (found) {
            previous = found->size();
            controls = *found;
        }
        QThread::msleep(200);
    }
    ASSERT_FALSE(controls.empty()) << "no controls of the preview on the accessibility bus";

    for (const Control &control : controls)
        EXPECT_FALSE(control.name.empty()) << "unnamed: " << describe(control);

    std::set<std::string> paths;
    for (const Control &control : controls)
        paths.insert(control.path);

    // Tab until the focus comes back to where the first press put it.
    FocusLog focus(preview.pid());
    ASSERT_TRUE(Keyboard::focus(*window));
    std::optional<std::string> first;
    std::vector<std::string> cycle;
    const size_t limit = controls.size() * 3 + 40;
    for (size_t press = 0; press < limit; ++press) {
        const size_t seen = focus.size();
        keyboard.tab();
        const auto now = focus.waitPast(seen, std::chrono::seconds(10));
        ASSERT_TRUE(now) << "Tab moved the focus nowhere after " << cycle.size()
                         << " stops (a field that keeps Tab?)";
        // A stop that is no control (a group) may name its member next.
        if (!paths.count(*now))
            focus.waitPast(focus.size(), std::chrono::milliseconds(500));
        if (first && *now == *first)
            break;
        if (!first)
            first = now;
        cycle.push_back(*now);
    }
    std::set<std::string> reached;
    for (const std::string &path : focus.paths())
        reached.insert(path);

    // A group that is one Tab stop (the sidebar's pages) hands the focus on
    // with the arrow keys: from the member Tab reaches, Down and Up must
    // reach the others. Only a group Tab enters counts.
    std::map<std::string, std::vector<std::string>> groups;
    for (const Control &control : controls)
        if (control.enabled)
            groups[control.parent].push_back(control.path);
    for (const auto &[parent, members] : groups) {
        const auto entered = std::find_if(members.begin(), members.end(),
                                          [&](const std::string &m) { return reached.count(m); });
        const bool incomplete =
            std::any_of(members.begin(), members.end(),
                        [&](const std::string &m) { return !reached.count(m); });
        if (entered == members.end() || !incomplete)
            continue;
        // Back to the entered member, then along the group both ways. A
        // press may bring more than one notice (the group, then its member).
        const auto press = [&](void (Keyboard::*key)()) {
            const size_t seen = focus.size();
            (keyboard.*key)();
            if (!focus.waitPast(seen, std::chrono::seconds(5)))
                return std::vector<std::string>();
            while (focus.waitPast(focus.size(), std::chrono::milliseconds(300))) {
            }
            const auto all = focus.paths();
            return std::vector<std::string>(all.begin() + qsizetype(seen), all.end());
        };
        for (size_t step = 0; step <= cycle.size(); ++step) {
            const auto notices = press(&Keyboard::tab);
            if (std::find(notices.begin(), notices.end(), *entered) != notices.end())
                break;
        }
        // Down to the group's one end, then up to its other: a press the
        // focus does not follow is an end, and pressing on there would only
        // wait out the bound each time.
        for (size_t step = 0; step < members.size() && !press(&Keyboard::down).empty(); ++step) {
        }
        for (size_t step = 0; step < 2 * members.size() && !press(&Keyboard::up).empty(); ++step) {
        }
        for (const std::string &path : focus.paths())
            reached.insert(path);
    }
    for (const Control &control : controls)
        EXPECT_TRUE(!control.enabled || control.partOfAnItem || reached.count(control.path))
            << "the keyboard never reaches " << describe(control);
}

// Every page of the main window and every step of the onboarding.
INSTANTIATE_TEST_SUITE_P(Pages, DesignPreviewAccessibilityTest,
                         testing::Values("main-pulpit", "main-spotkania", "main-notatki",
                                         "main-historia", "main-plik", "main-slownik",
                                         "main-modele", "main-ustawienia", "onboarding-welcome",
                                         "onboarding-permissions", "onboarding-model",
                                         "onboarding-shortcut", "onboarding-tryit"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });
