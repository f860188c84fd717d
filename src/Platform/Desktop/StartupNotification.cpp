/*
 * Validates a launch id and broadcasts the end of that launch to the X root window, over a
 * short-lived display connection of its own.
 */
#include "Platform/Desktop/StartupNotification.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

namespace StartupNotification {

bool isValidId(const QByteArray &id)
{
    // A quote or backslash would upset the quoted ID in the message below.
    return !id.isEmpty() && id.size() <= 200 && std::all_of(id.begin(), id.end(), [](char c) {
        return c > ' ' && c < 127 && c != '"' && c != '\\';
    });
}

void complete(const QByteArray &id)
{
    if (!isValidId(id))
        return;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    // The messages come from a window of ours, as the protocol asks.
    const Window sender = XCreateSimpleWindow(display, root, -100, -100, 1, 1, 0, 0, 0);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    // The text travels in pieces of 20 bytes, its closing nul included.
    const QByteArray text = "remove: ID=\"" + id + "\"" + QByteArray(1, '\0');
    // A 10-byte id gives 12 + 10 + 1 + 1 = 24 bytes: a BEGIN message with 20, then one with 4
    // whose remaining bytes stay zero.
    for (qsizetype offset = 0; offset < text.size(); offset += 20) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = sender;
        event.xclient.message_type = offset == 0 ? begin : more;
        event.xclient.format = 8;
        std::memcpy(event.xclient.data.b, text.constData() + offset,
                    size_t(std::min<qsizetype>(20, text.size() - offset)));
        XSendEvent(display, root, False, PropertyChangeMask, &event);
    }
    XDestroyWindow(display, sender);
    // Closing the display also sends out requests still queued, so no explicit flush is needed.
    XCloseDisplay(display);
}

} // namespace StartupNotification
