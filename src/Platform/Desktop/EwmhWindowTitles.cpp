#include "Platform/Desktop/EwmhWindowTitles.h"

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

// One window property; empty when it is missing or of another type.
std::vector<unsigned char> property(Display *display, Window window, Atom name, Atom type,
                                    int *format = nullptr, unsigned long *count = nullptr)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, window, name, 0, 1 << 16, False, type,
                                          &actualType, &actualFormat, &items, &after, &data);
    std::vector<unsigned char> bytes;
    if (status == Success && data && actualType == type && items > 0) {
        const size_t unit = actualFormat == 32 ? sizeof(long) : size_t(actualFormat / 8);
        bytes.assign(data, data + items * unit);
        if (format)
            *format = actualFormat;
        if (count)
            *count = items;
    }
    if (data)
        XFree(data);
    return bytes;
}

std::vector<Window> topLevelWindows(Display *display)
{
    const Window root = DefaultRootWindow(display);
    unsigned long count = 0;
    const auto list = property(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False),
                               XA_WINDOW, nullptr, &count);
    std::vector<Window> windows;
    if (!list.empty()) {
        const auto *ids = reinterpret_cast<const long *>(list.data());
        for (unsigned long i = 0; i < count; ++i)
            windows.push_back(Window(ids[i]));
        return windows;
    }
    // No window manager keeps the list: the root's children are the windows.
    Window rootReturn = None;
    Window parent = None;
    Window *children = nullptr;
    unsigned int childCount = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &childCount)) {
        windows.assign(children, children + childCount);
        if (children)
            XFree(children);
    }
    return windows;
}

std::optional<qint64> windowPid(Display *display, Window window)
{
    const auto bytes =
        property(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL);
    if (bytes.size() < sizeof(long))
        return std::nullopt;
    return qint64(*reinterpret_cast<const long *>(bytes.data()));
}

std::optional<QString> windowTitle(Display *display, Window window)
{
    const auto utf8 = property(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                               XInternAtom(display, "UTF8_STRING", False));
    if (!utf8.empty())
        return QString::fromUtf8(reinterpret_cast<const char *>(utf8.data()),
                                 qsizetype(utf8.size()));
    const auto latin = property(display, window, XA_WM_NAME, XA_STRING);
    if (!latin.empty())
        return QString::fromLatin1(reinterpret_cast<const char *>(latin.data()),
                                   qsizetype(latin.size()));
    return std::nullopt;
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
    const X11ErrorTrap trap(display.get());
    for (const Window window : topLevelWindows(display.get())) {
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
