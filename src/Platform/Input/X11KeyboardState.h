#pragma once

#include "Output/KeyboardState.h"

struct _XDisplay;

// Reads the key state with XQueryKeymap and the modifier map on a
// connection of its own. Any one thread at a time.
class X11KeyboardState : public KeyboardState
{
public:
    X11KeyboardState();
    ~X11KeyboardState() override;
    X11KeyboardState(const X11KeyboardState &) = delete;
    X11KeyboardState &operator=(const X11KeyboardState &) = delete;

    QList<HeldKey> heldModifiers() override;
    QList<quint32> heldKeys() override;
    quint32 modifiersOf(quint32 keyCode) override;

private:
    bool connect();

    _XDisplay *m_display = nullptr;
};
