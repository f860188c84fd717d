#pragma once

#include "Output/KeyboardLayoutSource.h"

#include <QHash>
#include <optional>

// Finds the X key code that types a character (with Ctrl held) in the
// current layout, and remembers it until the layout changes. Main thread.
class KeyboardLayout
{
public:
    // X key codes of V and C on a US keyboard, used when no layout answers.
    static constexpr quint32 ansiV = 55;
    static constexpr quint32 ansiC = 54;

    explicit KeyboardLayout(KeyboardLayoutSource &source);

    quint32 keyCode(char character, quint32 fallback);
    // Forgets every answer (the layout changed).
    void invalidate();

private:
    KeyboardLayoutSource &m_source;
    QHash<char, quint32> m_cachedKeyCodes;
    std::optional<QString> m_cachedSourceID;
};
