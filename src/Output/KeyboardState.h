#pragma once

#include <QList>
#include <QtGlobal>

// The keyboard as the X server holds it right now.
class KeyboardState
{
public:
    struct HeldKey
    {
        quint32 keyCode = 0;
        // The X11 modifier bits the key sets (ShiftMask, Mod1Mask, ...).
        quint32 modifiers = 0;
        bool operator==(const HeldKey &) const = default;
    };

    virtual ~KeyboardState() = default;
    // The modifier keys that are down now.
    virtual QList<HeldKey> heldModifiers() = 0;
    // Every key that is down now, modifier or not.
    virtual QList<quint32> heldKeys() = 0;
    // The modifier bits a key sets; 0 for an ordinary key.
    virtual quint32 modifiersOf(quint32 keyCode) = 0;
};
