#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct _XDisplay;

// Reads of one window property. Each is empty when the property is missing
// or of another type; the caller keeps an X11ErrorTrap alive when the window
// may vanish, and its thread owns `display`.
namespace X11Property {

// The raw items; 32-bit items come as longs, as Xlib hands them back.
QByteArray bytes(_XDisplay *display, unsigned long window, const char *name, unsigned long type);

// The 32-bit items: windows, atoms, cardinals.
std::vector<unsigned long> items(_XDisplay *display, unsigned long window, const char *name,
                                 unsigned long type);

// The first 32-bit item.
std::optional<unsigned long> item(_XDisplay *display, unsigned long window, const char *name,
                                  unsigned long type);

// A text of type UTF8_STRING.
std::optional<QString> utf8(_XDisplay *display, unsigned long window, const char *name);

// A text of type STRING, which is Latin-1.
std::optional<QString> latin1(_XDisplay *display, unsigned long window, const char *name);

} // namespace X11Property
