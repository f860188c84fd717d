#pragma once

#include "Hotkeys/GlobalShortcut.h"
#include "Hotkeys/Hotkey.h"
#include "Hotkeys/HotkeyEvent.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class GlobalShortcutsPortal;

// This program's shortcuts in one GlobalShortcuts portal session: the
// dictation shortcut, whose press and release become the tap's down and up
// (hold and tap as on X11), and the fixed chords of the global hot-key
// service. Changes are bound together a moment later, so the user sees one
// desktop dialog. Main thread; the portal outlives this object.
class PortalShortcuts : public QObject, public GlobalHotkeyService
{
    Q_OBJECT
public:
    using EventSink = std::function<void(const HotkeyEvent &)>;
    static constexpr char dictationID[] = "dictation";

    PortalShortcuts(GlobalShortcutsPortal &portal, std::function<double()> clock,
                    QObject *parent = nullptr);

    // The dictation shortcut offered as the preferred trigger; none takes
    // it out. `sink` gets its down and up events.
    void setDictation(std::optional<Hotkey> hotkey, EventSink sink);

    quint32 nextID() override { return m_nextID++; }
    bool registerHotKey(quint32 signature, quint32 id, const GlobalShortcut::Combo &combo,
                        std::function<void()> action) override;
    void unregisterHotKey(quint32 id) override;
    int registrationCount() const override { return int(m_chords.size()); }

    // The portal notation of a fixed chord ("CTRL+ALT+LOGO+m").
    static std::optional<QString> trigger(const GlobalShortcut::Combo &combo);

Q_SIGNALS:
    // A bind finished; false when the desktop refused it.
    void bound(bool ok);

private:
    struct Chord
    {
        GlobalShortcut::Combo combo;
        std::function<void()> action;
    };
    void scheduleBind();
    QCoro::Task<> bind();
    void onActivated(const QString &id);
    void onDeactivated(const QString &id);

    GlobalShortcutsPortal &m_portal;
    std::function<double()> m_clock;
    std::optional<Hotkey> m_dictation;
    EventSink m_sink;
    bool m_dictationDown = false;
    QHash<quint32, Chord> m_chords;
    quint32 m_nextID = 1;
    QTimer m_bindTimer;
    bool m_binding = false;
    bool m_bindAgain = false;
};
