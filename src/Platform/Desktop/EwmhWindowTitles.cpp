/*
 * Takes one snapshot of the X11 top-level windows, with their process ids and titles, and answers
 * queries from it. The constructor opens a display connection of its own, fills the list and
 * closes the connection again, so windows() causes no X traffic. An unreadable display gives
 * nullopt, while a process without windows gives an empty list.
 */
#include "Platform/Desktop/EwmhWindowTitles.h"

#include "Platform/Desktop/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <vector>

// After Xlib, whose macros clash with Qt.
#include "Platform/Desktop/X11ErrorTrap.h"

namespace {

struct DisplayClose
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

std::vector<Window> topLevelWindows(Display *display)
{
    const Window root = DefaultRootWindow(display);
    std::vector<Window> windows = X11Property::items(display, root, "_NET_CLIENT_LIST", XA_WINDOW);
    if (!windows.empty())
        return windows;
    // No window manager keeps the list: the root's children are the windows.
    Window rootReturn = None;
    Window parent = None;
    Window *children = nullptr;
    unsigned int childCount = 0;
    // The array belongs to the caller and is null when the root has no children; assign then
    // copies an empty range.
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &childCount)) {
        windows.assign(children, children + childCount);
        if (children)
            XFree(children);
    }
    return windows;
}

std::optional<qint64> windowPid(Display *display, Window window)
{
    // The property is set by the application itself, so a window may lack it.
    if (const auto pid = X11Property::item(display, window, "_NET_WM_PID", XA_CARDINAL))
        return qint64(*pid);
    return std::nullopt;
}

std::optional<QString> windowTitle(Display *display, Window window)
{
    // The newer property holds UTF-8; the older WM_NAME is read as Latin-1.
    if (auto title = X11Property::utf8(display, window, "_NET_WM_NAME"))
        return title;
    return X11Property::latin1(display, window, "WM_NAME");
}

// A window as the browser check sees it: a title and no readable children.
class TitledWindow final : public AccessibleElement
{
public:
    explicit TitledWindow(std::optional<QString> title)
        : m_title(std::move(title))
    {}
    std::optional<Role> role() const override { return Role::window; }
    std::optional<QString> title() const override { return m_title; }
    std::optional<QString> description() const override { return std::nullopt; }
    std::optional<QList<std::shared_ptr<AccessibleElement>>> children() const override
    {
        // Nullopt and not an empty list: the children are unknown, which differs from there being
        // none.
        return std::nullopt;
    }

private:
    std::optional<QString> m_title;
};

} // namespace

EwmhWindowTitles::EwmhWindowTitles()
{
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return;
    m_readable = true;
    // A listed window can vanish before its properties are read, and Xlib's default error handler
    // ends the process on such an error. Declared after `display`, the trap is destroyed before
    // the connection closes.
    const X11ErrorTrap trap(display.get());
    for (const Window window : topLevelWindows(display.get())) {
        // Windows without a process id are left out, as no query could match them; one without a
        // title is kept.
        if (const std::optional<qint64> pid = windowPid(display.get(), window))
            m_windows.append({*pid, windowTitle(display.get(), window)});
    }
}

std::optional<QList<std::shared_ptr<AccessibleElement>>> EwmhWindowTitles::windows(qint64 pid)
{
    if (!m_readable)
        return std::nullopt;
    QList<std::shared_ptr<AccessibleElement>> found;
    for (const Titled &window : std::as_const(m_windows)) {
        if (window.pid == pid)
            found.append(std::make_shared<TitledWindow>(window.title));
    }
    return found;
}

bool EwmhWindowTitles::readable()
{
    return DisplayPtr(XOpenDisplay(nullptr)) != nullptr;
}
