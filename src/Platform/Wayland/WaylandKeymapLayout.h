#pragma once

#include "Output/KeyboardLayoutSource.h"
#include "Platform/Wayland/WaylandKeymap.h"

#include <memory>

// The keymap the virtual keyboard uploaded, as key-code lookups read it:
// the paste's "v" is found where that keymap has it.
class WaylandKeymapLayout : public KeyboardLayoutSource
{
public:
    explicit WaylandKeymapLayout(std::shared_ptr<const WaylandKeymap> keymap);

    bool isAvailable() override { return m_keymap != nullptr; }
    std::optional<QString> sourceID() override;
    std::optional<quint32> resolveKeyCode(char character) override;
    std::optional<Hotkey::RightAltRole> rightAltRole() override;

private:
    std::shared_ptr<const WaylandKeymap> m_keymap;
};
