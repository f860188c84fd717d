/*
 * Supplies typing parts that do nothing, so a caller gets real objects rather than null: the
 * poster reports itself missing and refuses each key, and the layout has no source and resolves no
 * character.
 */
#include "Platform/Session/NoTyping.h"

#include "Platform/Session/UnknownKeyboard.h"

namespace {

class MissingKeyPoster : public KeyEventPosting
{
public:
    bool post(quint32, bool) override { return false; }
    Availability availability() const override { return Availability::missing; }
};

class NoKeymap : public KeyboardLayoutSource
{
public:
    bool isAvailable() override { return false; }
    std::optional<QString> sourceID() override { return std::nullopt; }
    std::optional<quint32> resolveKeyCode(char) override { return std::nullopt; }
};

} // namespace

namespace NoTyping {

TypingParts make()
{
    return {std::make_unique<MissingKeyPoster>(), std::make_unique<NoKeymap>(),
            std::make_unique<UnknownKeyboard>()};
}

} // namespace NoTyping
