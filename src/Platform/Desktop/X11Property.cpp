/*
 * Reads window properties through bytes(), which queries Xlib, checks the type and copies the
 * value out; the other readers build on its result. items() and item() view it as longs, utf8()
 * and latin1() decode it as text. A property that exists but holds no items looks the same as a
 * missing one to the callers of all of them.
 */
#include "Platform/Desktop/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <memory>

namespace X11Property {
namespace {

// Enough for a window list or a title; longer values are cut.
constexpr long maxItems = 1 << 16;

struct XFreeDeleter
{
    void operator()(unsigned char *data) const { XFree(data); }
};

std::optional<QString> text(Display *display, Window window, const char *name, Atom type,
                            QString (*decode)(QByteArrayView))
{
    const QByteArray value = bytes(display, window, name, type);
    if (value.isEmpty())
        return std::nullopt;
    return decode(value);
}

} // namespace

QByteArray bytes(Display *display, unsigned long window, const char *name, unsigned long type)
{
    // A name no client has interned cannot name a property.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return {};
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *raw = nullptr;
    // The length counts 32-bit units, so a value is cut at 65536 * 4 bytes = 256 KiB. Success
    // alone proves little: Xlib also returns it for a missing property (actual type None) and for
    // one of another type (no items), hence the further checks below.
    const int status = XGetWindowProperty(display, window, atom, 0, maxItems, False, type,
                                          &actualType, &format, &count, &remaining, &raw);
    // Takes ownership before the checks, so Xlib's buffer is freed on the early return too.
    const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (status != Success || !data || actualType != type || count == 0)
        return {};
    // Xlib hands back format 32 items as C longs whatever their size: with 8-byte longs, three
    // windows fill 24 bytes, not 12. Formats 8 and 16 take 1 and 2 bytes an item.
    const size_t itemSize = format == 32 ? sizeof(long) : size_t(format / 8);
    return QByteArray(reinterpret_cast<const char *>(data.get()), qsizetype(count * itemSize));
}

std::vector<unsigned long> items(Display *display, unsigned long window, const char *name,
                                 unsigned long type)
{
    const QByteArray value = bytes(display, window, name, type);
    // Fits values of format 32, whose size is a whole number of longs; a remainder from another
    // format would be dropped by the division.
    std::vector<unsigned long> found(size_t(value.size()) / sizeof(long));
    if (!found.empty())
        std::memcpy(found.data(), value.constData(), found.size() * sizeof(long));
    return found;
}

std::optional<unsigned long> item(Display *display, unsigned long window, const char *name,
                                  unsigned long type)
{
    const std::vector<unsigned long> found = items(display, window, name, type);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

std::optional<QString> utf8(Display *display, unsigned long window, const char *name)
{
    const Atom type = XInternAtom(display, "UTF8_STRING", False);
    return text(display, window, name, type,
                [](QByteArrayView value) { return QString::fromUtf8(value); });
}

std::optional<QString> latin1(Display *display, unsigned long window, const char *name)
{
    return text(display, window, name, XA_STRING,
                [](QByteArrayView value) { return QString::fromLatin1(value); });
}

} // namespace X11Property
