#pragma once

#include "Output/KeyboardState.h"

// The keyboard of a session that does not show the program which keys are
// down (Wayland): none are, so no chord waits for the user's keys.
class UnknownKeyboard : public KeyboardState
{
public:
    QList<HeldKey> heldModifiers() override { return {}; }
    QList<quint32> heldKeys() override { return {}; }
    quint32 modifiersOf(quint32) override { return 0; }
};
