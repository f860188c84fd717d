#include "Hotkeys/HotkeyTap.h"

#include "Hotkeys/HotkeyLog.h"
#include "Hotkeys/KeyCode.h"
#include "Hotkeys/KeyEventSource.h"
#include "Support/Clock/Uptime.h"

#include <QMetaObject>
#include <QObject>

namespace {

constexpr double interruptWindow = 1.0;

quint64 heldSet(quint16 keyCode, quint64 flags)
{
    quint64 mask = HotkeyTap::modifierMask;
    if ((flags & Hotkey::function) && KeyCode::stripsFunctionFlag(keyCode))
        mask &= ~Hotkey::function;
    return flags & mask;
}

HotkeyTap::Decision pass(std::optional<HotkeyEvent> event = std::nullopt)
{
    return {event, false};
}

HotkeyTap::Decision swallow(std::optional<HotkeyEvent> event = std::nullopt)
{
    return {event, true};
}

std::optional<HotkeyTap::Decision> decideEscape(HotkeyTap::State &state, HotkeyTap::EventType type,
                                                quint64 flags, bool isRepeat)
{
    using Type = HotkeyTap::EventType;
    const quint64 allowed = (state.pressed && state.hotkey) ? state.hotkey->modifiers : 0;
    if (state.escapeArmed && (flags & HotkeyTap::modifierMask & ~allowed) == 0) {
        if (type == Type::keyDown) {
            state.escapeDown = true;
            return isRepeat ? swallow() : swallow(HotkeyEvents::Escape{});
        }
        state.escapeDown = false;
        return swallow();
    }
    if (type == Type::keyUp && state.escapeDown) {
        state.escapeDown = false;
        return swallow();
    }
    return std::nullopt;
}

HotkeyTap::Decision decideWhilePressed(HotkeyTap::State &state, HotkeyTap::EventType type,
                                       quint16 keyCode, quint64 flags, bool isRepeat, double now)
{
    using Type = HotkeyTap::EventType;
    const Hotkey &hotkey = *state.hotkey;
    const auto release = [&state, now](bool swallowIt) {
        const bool alone = !state.otherKeyDown;
        state.pressed = false;
        state.interrupted = false;
        state.otherKeyDown = false;
        return HotkeyTap::Decision{HotkeyEvents::Up{now, alone}, swallowIt};
    };
    if (type != Type::keyDown) {
        if (hotkey.kind == Hotkey::Kind::key) {
            if (type == Type::keyUp && keyCode == hotkey.keyCode)
                return release(true);
            // Another modifier joined the chord.
            if (type == Type::flagsChanged && (flags & HotkeyTap::modifierMask & ~hotkey.modifiers))
                state.otherKeyDown = true;
            return pass();
        }
        if (type == Type::keyUp)
            return pass();
        if (hotkey.keyCode == Hotkey::anyKeyCode) {
            const bool allHeld = (flags & hotkey.modifiers) == hotkey.modifiers;
            if (!allHeld)
                return release(false);
            state.otherKeyDown = true;
            return pass();
        }
        if (keyCode == hotkey.keyCode)
            return release(false);
        state.otherKeyDown = true;
        return pass();
    }
    if (hotkey.kind == Hotkey::Kind::key && keyCode == hotkey.keyCode)
        return swallow();
    if (!isRepeat)
        state.otherKeyDown = true;
    if (isRepeat || KeyCode::isModifierKey(keyCode) || state.interrupted ||
        now - state.pressedAt > interruptWindow)
        return pass();
    state.interrupted = true;
    return pass(HotkeyEvents::Interrupted{});
}

HotkeyTap::Decision decideWhileReleased(HotkeyTap::State &state, HotkeyTap::EventType type,
                                        quint16 keyCode, quint64 flags, bool isRepeat, double now)
{
    using Type = HotkeyTap::EventType;
    const Hotkey &hotkey = *state.hotkey;
    const bool matches = heldSet(keyCode, flags) == hotkey.modifiers;
    const auto press = [&state, now](bool swallowIt) {
        state.pressed = true;
        state.pressedAt = now;
        state.interrupted = false;
        state.otherKeyDown = false;
        return HotkeyTap::Decision{HotkeyEvents::Down{now}, swallowIt};
    };
    if (hotkey.kind == Hotkey::Kind::key) {
        if (type != Type::keyDown || keyCode != hotkey.keyCode || !matches)
            return pass();
        return isRepeat ? swallow() : press(true);
    }
    if (type != Type::flagsChanged || !matches)
        return pass();
    if (hotkey.keyCode != Hotkey::anyKeyCode && keyCode != hotkey.keyCode)
        return pass();
    return press(false);
}

} // namespace

HotkeyTap::Decision HotkeyTap::decide(State &state, EventType type, quint16 keyCode, quint64 flags,
                                      bool isRepeat, double now)
{
    if (keyCode == KeyCode::escape && type != EventType::flagsChanged) {
        if (auto decision = decideEscape(state, type, flags, isRepeat))
            return *decision;
    }
    if (state.swallowKeyUpOf == keyCode && type != EventType::flagsChanged) {
        if (type == EventType::keyUp) {
            state.swallowKeyUpOf.reset();
            return swallow();
        }
        if (!isRepeat)
            state.swallowKeyUpOf.reset();
    }
    if (!state.hotkey)
        return pass();
    if (state.pressed)
        return decideWhilePressed(state, type, keyCode, flags, isRepeat, now);
    return decideWhileReleased(state, type, keyCode, flags, isRepeat, now);
}

HotkeyTap::HotkeyTap(std::function<void(HotkeyEvent)> onEvent)
    : m_onEvent(std::move(onEvent))
    , m_receiver(std::make_unique<QObject>())
{}

HotkeyTap::~HotkeyTap()
{
    uninstall();
}

bool HotkeyTap::install(std::unique_ptr<KeyEventSource> source)
{
    if (m_source)
        return true;
    const bool started =
        source->start([this](EventType type, quint16 keyCode, quint64 flags, bool isRepeat,
                             double now) { return handle(type, keyCode, flags, isRepeat, now); });
    if (!started) {
        qCCritical(Log::hotkey(), "Event tap could not be created (no X server input access?)");
        return false;
    }
    m_source = std::move(source);
    const State current = state();
    m_source->setSwallowed(current.hotkey, current.escapeArmed);
    qCInfo(Log::hotkey(), "Event tap installed");
    return true;
}

void HotkeyTap::uninstall()
{
    if (!m_source)
        return;
    m_source->stop();
    m_source.reset();
    endHeldPress(true);
    qCInfo(Log::hotkey(), "Event tap uninstalled");
}

void HotkeyTap::setHotkey(std::optional<Hotkey> hotkey)
{
    std::optional<HotkeyEvent> up;
    {
        QMutexLocker lock(&m_stateLock);
        if (m_state.pressed) {
            if (m_state.hotkey && m_state.hotkey->kind == Hotkey::Kind::key)
                m_state.swallowKeyUpOf = m_state.hotkey->keyCode;
            up = HotkeyEvents::Up{systemUptime(), false};
        }
        m_state.pressed = false;
        m_state.interrupted = false;
        m_state.otherKeyDown = false;
        m_state.hotkey = hotkey;
    }
    if (m_source)
        m_source->setSwallowed(hotkey, state().escapeArmed);
    if (up)
        postEvent(*up);
}

void HotkeyTap::setEscapeArmed(bool armed)
{
    std::optional<Hotkey> hotkey;
    {
        QMutexLocker lock(&m_stateLock);
        m_state.escapeArmed = armed;
        if (!armed)
            m_state.escapeDown = false;
        hotkey = m_state.hotkey;
    }
    if (m_source)
        m_source->setSwallowed(hotkey, armed);
}

HotkeyTap::State HotkeyTap::state() const
{
    QMutexLocker lock(&m_stateLock);
    return m_state;
}

void HotkeyTap::endHeldPress(bool clearEscape)
{
    bool wasPressed = false;
    {
        QMutexLocker lock(&m_stateLock);
        if (clearEscape)
            m_state.escapeDown = false;
        wasPressed = m_state.pressed;
        if (wasPressed && m_state.hotkey && m_state.hotkey->kind == Hotkey::Kind::key)
            m_state.swallowKeyUpOf = m_state.hotkey->keyCode;
        m_state.pressed = false;
        m_state.interrupted = false;
        m_state.otherKeyDown = false;
    }
    if (wasPressed)
        postEvent(HotkeyEvents::Up{systemUptime(), false});
}

bool HotkeyTap::handle(EventType type, quint16 keyCode, quint64 flags, bool isRepeat, double now)
{
    Decision decision;
    {
        QMutexLocker lock(&m_stateLock);
        decision = decide(m_state, type, keyCode, flags, isRepeat, now);
    }
    if (decision.event)
        postEvent(*decision.event);
    return decision.swallow;
}

void HotkeyTap::postEvent(HotkeyEvent event)
{
    // One posted job per event; the receiver lives on the building thread.
    QMetaObject::invokeMethod(
        m_receiver.get(),
        [this, event] {
            if (m_onEvent)
                m_onEvent(event);
        },
        Qt::QueuedConnection);
}

void HotkeyRelay::handle(const HotkeyEvent &event) const
{
    if (willHandle)
        willHandle();
    HotkeyEventHandling *target = controller ? controller() : nullptr;
    if (!target)
        return;
    std::visit(
        [target](const auto &e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, HotkeyEvents::Down>)
                target->handleDown(e.timestamp);
            else if constexpr (std::is_same_v<T, HotkeyEvents::Up>)
                target->handleUp(e.timestamp, e.alone);
            else if constexpr (std::is_same_v<T, HotkeyEvents::Interrupted>)
                target->handleInterrupted();
            else
                target->handleEscape();
        },
        event);
}
