#pragma once

#include <QtGlobal>

// Posts raw key events into the session, as if typed.
class KeyEventPosting
{
public:
    virtual ~KeyEventPosting() = default;
    virtual bool post(quint32 x11KeyCode, bool down) = 0;
};
