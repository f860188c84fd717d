#include "Platform/Desktop/X11AppIdentity.h"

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

// The raw bytes of a property of 8-bit or 32-bit items, empty when absent.
QByteArray property(Display *display, Window window, const char *name, Atom type)
{
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return {};
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char *raw = nullptr;
    if (XGetWindowProperty(display, window, atom, 0, 1024, False, type, &actualType, &format,
                           &items, &remaining, &raw) != Success ||
        !raw)
        return {};
    const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (actualType == None || items == 0)
        return {};
    // Xlib hands 32-bit items back as longs.
    const size_t itemSize = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
    return QByteArray(reinterpret_cast<const char *>(data.get()),
                      static_cast<qsizetype>(items * itemSize));
}

QString textProperty(Display *display, Window window, const char *name)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    QByteArray value = property(display, window, name, utf8);
    if (value.isEmpty())
        value = property(display, window, name, XA_STRING);
    return QString::fromUtf8(value).trimmed();
}

qint64 windowPid(Display *display, Window window)
{
    const QByteArray value = property(display, window, "_NET_WM_PID", XA_CARDINAL);
    if (value.size() < static_cast<qsizetype>(sizeof(long)))
        return 0;
    return static_cast<qint64>(*reinterpret_cast<const long *>(value.constData()));
}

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
