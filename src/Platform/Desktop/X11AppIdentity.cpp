/*
 * Works out which application an X window belongs to by trying hints in a fixed order and
 * returning at the first that yields something. An application id property is taken as a desktop
 * entry id, the window class is matched against the installed entries, and the process id is the
 * last resort. The requests run under one X11ErrorTrap, because the window may be another
 * program's and can vanish between them.
 */
#include "Platform/Desktop/X11AppIdentity.h"

#include "Platform/Desktop/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

// After Xlib, whose macros clash with Qt.
#include "Platform/Desktop/X11ErrorTrap.h"

namespace AppIdentity {
namespace {

struct XFreeDeleter
{
    void operator()(void *data) const { XFree(data); }
};

// UTF8_STRING is tried before STRING. A property found as neither ends as an empty string, which
// sends ofWindow() on to its next hint.
QString textProperty(Display *display, Window window, const char *name)
{
    if (const auto text = X11Property::utf8(display, window, name))
        return text->trimmed();
    return X11Property::latin1(display, window, name).value_or(QString()).trimmed();
}

qint64 windowPid(Display *display, Window window)
{
    return qint64(X11Property::item(display, window, "_NET_WM_PID", XA_CARDINAL).value_or(0));
}

// Drops the eight characters of ".desktop", so "org.foo.Bar.desktop" is looked up as
// "org.foo.Bar". Without an installed entry the id serves as the name too.
Identity fromEntryId(QString id, const DesktopEntries &entries)
{
    if (id.endsWith(QStringLiteral(".desktop")))
        id.chop(8);
    if (const auto entry = entries.byId(id))
        return *entry;
    return {id, id};
}

} // namespace

Identity ofWindow(_XDisplay *display, unsigned long window)
{
    return ofWindow(display, window, DesktopEntries::installed());
}

Identity ofWindow(_XDisplay *display, unsigned long window, const DesktopEntries &entries)
{
    if (!display || window == 0)
        return {};
    const X11ErrorTrap trap(display);
    for (const char *name : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        const QString id = textProperty(display, window, name);
        if (!id.isEmpty())
            return fromEntryId(id, entries);
    }
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint)) {
        // Xlib allocates both strings and leaves freeing them to the caller; these owners do it on
        // each way out of the block, after the QStrings have copied the text.
        const std::unique_ptr<char, XFreeDeleter> instanceName(hint.res_name);
        const std::unique_ptr<char, XFreeDeleter> className(hint.res_class);
        const QString instance = QString::fromLocal8Bit(hint.res_name);
        const QString windowClass = QString::fromLocal8Bit(hint.res_class);
        if (const auto entry = entries.byWindowClass(instance, windowClass))
            return *entry;
        if (!windowClass.isEmpty())
            return {windowClass, windowClass};
    }
    return ofProcess(windowPid(display, window), entries);
}

} // namespace AppIdentity
