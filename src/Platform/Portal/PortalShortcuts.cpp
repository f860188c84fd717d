/*
 * Collects the dictation shortcut and the fixed chords and binds them together as one list. Each
 * change goes through scheduleBind(), which starts a zero timer or, while a bind is awaited, asks
 * the running one for another round. Signals coming back are told apart by id: dictation goes to
 * m_sink as Down and Up events, while a chord runs its action on activation.
 */
#include "Platform/Portal/PortalShortcuts.h"

#include "Hotkeys/HotkeyLog.h"
#include "Platform/Input/ShortcutNotation.h"
#include "Platform/Portal/GlobalShortcutsPortal.h"

#include "Support/DetachedTask.h"

#include <QCoroTask>
#include <QPointer>

namespace {

// Used for binding and again for matching signals, so both sides agree: chord 7 is "chord-7".
QString chordID(quint32 id)
{
    return QStringLiteral("chord-%1").arg(id);
}

// The fixed chords' modifier layout onto the shortcut space's.
quint64 shortcutModifiers(quint32 modifiers)
{
    quint64 flags = 0;
    if (modifiers & GlobalShortcut::command)
        flags |= Hotkey::command;
    if (modifiers & GlobalShortcut::shift)
        flags |= Hotkey::shift;
    if (modifiers & GlobalShortcut::option)
        flags |= Hotkey::option;
    if (modifiers & GlobalShortcut::control)
        flags |= Hotkey::control;
    return flags;
}

} // namespace

PortalShortcuts::PortalShortcuts(GlobalShortcutsPortal &portal, std::function<double()> clock,
                                 QObject *parent)
    : QObject(parent)
    , m_portal(portal)
    , m_clock(std::move(clock))
{
    m_bindTimer.setSingleShot(true);
    // Fires once control returns to the event loop, so several changes made in a row lead to one
    // bind.
    m_bindTimer.setInterval(0);
    connect(&m_bindTimer, &QTimer::timeout, this,
            [this] { detachTask([this] { return bind(); }); });
    connect(&m_portal, &GlobalShortcutsPortal::activated, this, &PortalShortcuts::onActivated);
    connect(&m_portal, &GlobalShortcutsPortal::deactivated, this, &PortalShortcuts::onDeactivated);
    connect(&m_portal, &GlobalShortcutsPortal::closed, this, [this] {
        // A press the desktop will never release.
        if (std::exchange(m_dictationDown, false) && m_sink)
            m_sink(HotkeyEvents::Up{m_clock(), false});
    });
}

std::optional<QString> PortalShortcuts::trigger(const GlobalShortcut::Combo &combo)
{
    Hotkey hotkey;
    hotkey.kind = Hotkey::Kind::key;
    hotkey.keyCode = quint16(combo.keyCode);
    hotkey.modifiers = shortcutModifiers(combo.modifiers);
    return ShortcutNotation::portalTrigger(hotkey);
}

void PortalShortcuts::setDictation(std::optional<Hotkey> hotkey, EventSink sink)
{
    m_dictation = hotkey;
    // The new sink takes effect at once, the new trigger after the next bind. A dictation held
    // meanwhile sends its Up to the new sink.
    m_sink = std::move(sink);
    scheduleBind();
}

bool PortalShortcuts::registerHotKey(quint32 signature, quint32 id,
                                     const GlobalShortcut::Combo &combo,
                                     std::function<void()> action)
{
    // Refusing a combo that has no portal notation here is what lets bind() dereference trigger()
    // unchecked. True means recorded; the desktop's answer comes later through bound().
    if (signature != GlobalShortcut::signature || !trigger(combo))
        return false;
    m_chords.insert(id, {combo, std::move(action)});
    scheduleBind();
    return true;
}

void PortalShortcuts::unregisterHotKey(quint32 id)
{
    if (m_chords.remove(id))
        scheduleBind();
}

void PortalShortcuts::scheduleBind()
{
    // A second bind must not start during the wait, as both would replace the same session.
    if (m_binding)
        m_bindAgain = true;
    else
        m_bindTimer.start();
}

QCoro::Task<> PortalShortcuts::bind()
{
    const QPointer<PortalShortcuts> self(this);
    m_binding = true;
    do {
        // Cleared before the list is built, so a change made during the wait sets it again and
        // brings another round with fresh data.
        m_bindAgain = false;
        QList<GlobalShortcutsPortal::Shortcut> shortcuts;
        if (m_dictation)
            shortcuts.append({QString::fromLatin1(dictationID),
                              tr("Dyktowanie (przytrzymaj lub naciśnij)"),
                              ShortcutNotation::portalTrigger(*m_dictation).value_or(QString())});
        for (auto it = m_chords.cbegin(); it != m_chords.cend(); ++it)
            shortcuts.append({chordID(it.key()), it->combo.display, *trigger(it->combo)});
        if (shortcuts.isEmpty()) {
            m_portal.close();
            // Jumps to the loop condition, not to the top, so the loop ends here unless another
            // round was asked for.
            continue;
        }
        const bool ok = co_await m_portal.bind(shortcuts);
        // The object may have been destroyed during the wait, so m_binding must not be written
        // either.
        if (!self)
            co_return;
        Q_EMIT bound(ok);
    } while (m_bindAgain);
    m_binding = false;
}

void PortalShortcuts::onActivated(const QString &id)
{
    if (id == QLatin1String(dictationID)) {
        // The sink is tested first, so a press nobody hears is not marked as held. A repeated
        // activation sends no second Down.
        if (!m_sink || std::exchange(m_dictationDown, true))
            return;
        m_sink(HotkeyEvents::Down{m_clock()});
        return;
    }
    for (auto it = m_chords.cbegin(); it != m_chords.cend(); ++it)
        if (chordID(it.key()) == id && it->action) {
            // A copy: the action may unregister its own chord.
            const auto action = it->action;
            action();
            return;
        }
}

void PortalShortcuts::onDeactivated(const QString &id)
{
    // A release without a recorded press is ignored. The mark is cleared even when the sink has
    // gone, so the next press counts again.
    if (id != QLatin1String(dictationID) || !std::exchange(m_dictationDown, false) || !m_sink)
        return;
    // The desktop reports the chord alone: another key ends it first.
    m_sink(HotkeyEvents::Up{m_clock(), true});
}
