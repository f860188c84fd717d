/*
 * Turns a State into a list of plain entries and a list of entries into a QMenu. The first half
 * touches no widgets: entries() and its helpers choose texts, ticks and chords and bind the
 * actions to their arguments. The second half, fill(), empties the menu and builds it again,
 * calling itself for submenus. Chords travel from sequence() as Qt key sequences, and a style on
 * each menu rewrites them through hint() when they are measured and painted.
 */
#include "UI/MenuBar/MenuBarMenu.h"

#include "Dictation/ToastPresenting.h"
#include "Hotkeys/KeyCode.h"
#include "UI/Glass/GlassSymbols.h"

#include <QCoroFuture>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace MenuBarMenu {

namespace {

// Free functions have no class to take a translation context from, so it is given by hand.
QString tr(const char *text)
{
    return QCoreApplication::translate("MenuBarMenu", text);
}

MenuBarEntry item(QString text, std::function<void()> trigger, bool enabled = true,
                  QKeySequence shortcut = {})
{
    MenuBarEntry entry;
    entry.text = std::move(text);
    entry.trigger = std::move(trigger);
    entry.enabled = enabled;
    entry.shortcut = std::move(shortcut);
    return entry;
}

MenuBarEntry toggle(QString text, bool checked, std::function<void()> trigger, bool enabled = true)
{
    MenuBarEntry entry = item(std::move(text), std::move(trigger), enabled);
    entry.kind = MenuBarEntry::Kind::toggle;
    entry.checked = checked;
    return entry;
}

MenuBarEntry submenu(QString text, QList<MenuBarEntry> children)
{
    MenuBarEntry entry;
    entry.kind = MenuBarEntry::Kind::submenu;
    entry.text = std::move(text);
    entry.children = std::move(children);
    return entry;
}

// Calls `action` with `value` unless the action is missing.
template<typename Action, typename... Values>
std::function<void()> bind(const Action &action, Values... values)
{
    // The closure owns copies of the action and its values, so an entry outlives the State and
    // Actions it was built from. It is itself never empty: for a missing action the entry is still
    // connected and does nothing when chosen.
    return [action, values...] {
        if (action)
            action(values...);
    };
}

bool takeRecords(DictationPhase phase)
{
    return phase == DictationPhase::recording || phase == DictationPhase::paused;
}

MenuBarEntry dictationEntry(const State &state, const Actions &actions)
{
    // Recording and paused takes can be ended from here. While the text is transcribed or enhanced
    // the start entry is back, but disabled until that work is over.
    if (takeRecords(state.dictation))
        return item(tr("Zakończ dyktowanie"), bind(actions.stopDictation));
    const bool busy = state.dictation == DictationPhase::transcribing ||
                      state.dictation == DictationPhase::enhancing;
    return item(startTitle(state.hotkey), bind(actions.startDictation), !busy);
}

MenuBarEntry meetingEntry(const State &state, const Actions &actions)
{
    using Kind = MeetingRecorder::Phase::Kind;
    // A chord is named only while its shortcut is switched on; an empty sequence shows none.
    const QKeySequence chord =
        state.meetingsShortcut ? sequence(state.chords.meeting) : QKeySequence();
    if (state.meeting == Kind::recording)
        return item(tr("Zakończ spotkanie"), bind(actions.toggleMeeting), true, chord);
    // A meeting about to start still reads as idle, so meetingIsStarting has to disable the entry
    // as well. Idle without that flag leaves it enabled.
    const bool enabled = state.meeting != Kind::finishing &&
                         !(state.meeting == Kind::idle && state.meetingIsStarting);
    return item(tr("Nagraj spotkanie"), bind(actions.toggleMeeting), enabled, chord);
}

MenuBarEntry voiceNoteEntry(const State &state, const Actions &actions)
{
    const QKeySequence chord = state.notesShortcut ? sequence(state.chords.note) : QKeySequence();
    // Any take that records or is paused gives the ending text, whatever started it, since the
    // state holds only the phase.
    const QString text =
        takeRecords(state.dictation) ? tr("Zakończ nagrywanie") : tr("Nowa notatka głosowa");
    return item(text, bind(actions.toggleVoiceNote), true, chord);
}

bool updatesEnabled(const State &state)
{
    // Without a configured updater the entry is disabled whatever the other two flags say.
    if (!state.updaterConfigured)
        return false;
    return !state.updaterStarted || state.canCheckNow;
}

// Draws a menu's chords in the desktop's names; Qt's own would read
// "Meta+Ctrl+Alt+M".
class ChordNames : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            item && element == CE_MenuItem) {
            // The option is const and belongs to the caller, so the new text goes into a copy.
            QStyleOptionMenuItem renamed = *item;
            renamed.text = renamedText(item->text);
            QProxyStyle::drawControl(element, &renamed, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Measures the same text that drawControl() paints; the two must rename alike, or the room
    // kept for an entry would not fit what is drawn in it.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            item && type == CT_MenuItem) {
            QStyleOptionMenuItem renamed = *item;
            renamed.text = renamedText(item->text);
            return QProxyStyle::sizeFromContents(type, &renamed, size, widget);
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

private:
    static QString renamedText(const QString &text)
    {
        // QMenu hands the style an entry's text and chord as one string with a tab between them.
        // Text without a tab has no chord and passes unchanged.
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            return text;
        const QKeySequence chord =
            QKeySequence::fromString(text.mid(tab + 1), QKeySequence::NativeText);
        // The part up to and including the tab is kept, so the chord stays in its own column.
        return chord.isEmpty() ? text : text.left(tab + 1) + hint(chord);
    }
};

} // namespace

QString hint(const QKeySequence &shortcut)
{
    if (shortcut.isEmpty())
        return {};
    // Only the first chord is named; further ones in a longer sequence are dropped.
    const QKeyCombination chord = shortcut[0];
    const Qt::KeyboardModifiers held = chord.keyboardModifiers();
    quint64 modifiers = 0;
    if (held & Qt::ControlModifier)
        modifiers |= Hotkey::control;
    if (held & Qt::AltModifier)
        modifiers |= Hotkey::option;
    if (held & Qt::ShiftModifier)
        modifiers |= Hotkey::shift;
    // Qt's Meta stands for the command bit here, just as in sequence(); the two tables must agree
    // or the menu would name another chord than the one registered.
    if (held & Qt::MetaModifier)
        modifiers |= Hotkey::command;
    // The key is written without its modifiers, which glyphs() names. Control, Alt and Meta with M
    // give three bits and the key "M", joined by a plus.
    const QString key = QKeySequence(chord.key()).toString(QKeySequence::PortableText);
    const QString names = Hotkey::glyphs(modifiers);
    // A key without modifiers gets no leading plus: F5 stays "F5".
    return names.isEmpty() ? key : names + QLatin1Char('+') + key;
}

QKeySequence sequence(const GlobalShortcut::Combo &chord)
{
    // The key's name goes through Qt's own parser to become a Qt key.
    const QKeySequence key =
        QKeySequence::fromString(KeyCode::name(quint16(chord.keyCode)), QKeySequence::PortableText);
    // An empty name parses to a count of 0. Only past this check may key[0] be read below.
    if (key.count() != 1)
        return {};
    const std::pair<quint32, Qt::KeyboardModifier> bits[] = {
        {GlobalShortcut::control, Qt::ControlModifier},
        {GlobalShortcut::option, Qt::AltModifier},
        {GlobalShortcut::shift, Qt::ShiftModifier},
        {GlobalShortcut::command, Qt::MetaModifier},
    };
    Qt::KeyboardModifiers held;
    // Each bit is translated by itself: control and option together give Ctrl and Alt. Bits
    // outside the table are ignored.
    for (const auto &[bit, modifier] : bits) {
        if (chord.modifiers & bit)
            held |= modifier;
    }
    // Only the key is taken from the parsed name, so the modifiers come from the chord's mask
    // alone.
    return QKeySequence(QKeyCombination(held, key[0].key()));
}

QString startTitle(const Hotkey &hotkey)
{
    // The name is put in after translation, so one translated text serves every hotkey.
    return QCoreApplication::translate("MenuBarMenu", "Rozpocznij dyktowanie (%1)")
        .arg(hotkey.displayName());
}

QList<MenuBarEntry> microphoneEntries(const State &state, const Actions &actions)
{
    // The choice in force gets an empty trigger here and below, so choosing it again does not call
    // selectMicrophone.
    const bool followsDefault = state.microphone.isSystemDefault();
    QList<MenuBarEntry> entries{toggle(
        tr("Domyślny systemowy"), followsDefault,
        followsDefault ? std::function<void()>()
                       : bind(actions.selectMicrophone, AudioInputSelection::systemDefault()))};
    if (!state.inputs.isEmpty())
        entries.append(MenuBarEntry::separator());
    // Null leaves every device unticked. So does a chosen device that is not among the inputs, and
    // then no entry of the submenu has a tick.
    const AudioInputSelection::Device *chosen = state.microphone.chosenDevice();
    for (const AudioDevices::Input &input : state.inputs) {
        // Both identifiers must match; an input with the same uid but another modelUID is a
        // different choice.
        const bool ticked =
            chosen && chosen->uid == input.uid && chosen->modelUID == input.modelUID;
        entries.append(toggle(input.name, ticked,
                              ticked
                                  ? std::function<void()>()
                                  : bind(actions.selectMicrophone,
                                         AudioInputSelection::device(input.uid, input.modelUID))));
    }
    return entries;
}

QList<MenuBarEntry> modeEntries(const State &state, const Actions &actions)
{
    // With AI off this is empty and equals no mode's id, so the stored activeModeID is not ticked
    // next to "Bez AI".
    const std::optional<QUuid> active =
        state.aiEnabled ? std::optional<QUuid>(state.activeModeID) : std::nullopt;
    QList<MenuBarEntry> entries{toggle(tr("Bez AI"), !state.aiEnabled,
                                       state.aiEnabled
                                           ? bind(actions.selectMode, std::optional<QUuid>())
                                           : std::function<void()>()),
                                MenuBarEntry::separator()};
    for (const AIMode &mode : state.modes) {
        const bool ticked = active == mode.id;
        MenuBarEntry entry =
            toggle(mode.name, ticked,
                   ticked ? std::function<void()>()
                          : bind(actions.selectMode, std::optional<QUuid>(mode.id)));
        // Only the name is set here; fill() draws the symbol if there is an icon for it.
        entry.symbol = mode.symbol;
        entries.append(std::move(entry));
    }
    entries.append(MenuBarEntry::separator());
    entries.append(item(tr("Edytuj tryby..."), bind(actions.openMain, MainSection::modele)));
    return entries;
}

QList<MenuBarEntry> entries(const State &state, const Actions &actions)
{
    // The order here is the order on screen. The two switches near the end pass the opposite of
    // the state at build time: with menuBarOnly true the entry is ticked and calls
    // setMenuBarOnly(false). They therefore depend on the menu being rebuilt after each change.
    return {
        dictationEntry(state, actions),
        meetingEntry(state, actions),
        voiceNoteEntry(state, actions),
        item(tr("Kopiuj ostatnią transkrypcję"), bind(actions.copyLastTranscript)),
        submenu(tr("Mikrofon"), microphoneEntries(state, actions)),
        submenu(tr("Tryb AI"), modeEntries(state, actions)),
        MenuBarEntry::separator(),
        item(tr("Otwórz Velmora"), bind(actions.openMain, MainSection::pulpit)),
        item(tr("Sprawdź aktualizacje…"),
             state.updaterConfigured && state.updaterStarted ? bind(actions.checkForUpdates)
                                                             : std::function<void()>(),
             updatesEnabled(state)),
        item(tr("Ustawienia..."), bind(actions.openMain, MainSection::ustawienia), true,
             QKeySequence(Qt::CTRL | Qt::Key_Comma)),
        MenuBarEntry::separator(),
        toggle(tr("Ukryj ikonę na pasku zadań"), state.menuBarOnly,
               bind(actions.setMenuBarOnly, !state.menuBarOnly)),
        toggle(tr("Uruchamiaj przy logowaniu"), state.launchesAtLogin,
               bind(actions.setLaunchAtLogin, !state.launchesAtLogin), !state.loginItemUnavailable),
        MenuBarEntry::separator(),
        item(tr("Zakończ Velmora"), bind(actions.quit), true, QKeySequence(Qt::CTRL | Qt::Key_Q)),
    };
}

QCoro::Task<void> copyLastTranscript(QFuture<std::optional<QString>> lastCompletedText,
                                     std::function<void(const QString &)> copy,
                                     ToastPresenting &toasts, bool storeTemporary)
{
    // The future and the copy function are held by value and survive this wait. The toasts are a
    // reference, so their owner must live until the task is done.
    const std::optional<QString> text = co_await lastCompletedText;
    // Only a missing text leads to a toast; a text that is present but empty is still copied.
    if (text)
        copy(*text);
    else if (storeTemporary)
        toasts.showInfo(tr("Biblioteka nie została otwarta, a w tej sesji nie ma jeszcze "
                           "dyktowań."));
    else
        toasts.showInfo(tr("Historia jest pusta."));
}

void fill(QMenu &menu, const QList<MenuBarEntry> &entries)
{
    // A widget's style does not pass to its children, so each submenu gets its own when fill()
    // reaches it. The check stops every rebuild from adding another, and the parent is set because
    // setStyle() takes no ownership.
    if (!dynamic_cast<ChordNames *>(menu.style())) {
        auto *style = new ChordNames;
        style->setParent(&menu);
        menu.setStyle(style);
    }
    // clear() deletes the actions but not the submenu widgets, which would pile up with each
    // rebuild. They are deleted later, not at once, because a rebuild may come from an entry whose
    // menu is still handling the click.
    for (QMenu *child : menu.findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        child->deleteLater();
    menu.clear();
    for (const MenuBarEntry &entry : entries) {
        switch (entry.kind) {
        case MenuBarEntry::Kind::separator:
            menu.addSeparator();
            continue;
        case MenuBarEntry::Kind::submenu: {
            QMenu *child = menu.addMenu(entry.text);
            // The child is new and empty, so this call only adds its style and entries.
            fill(*child, entry.children);
            continue;
        }
        case MenuBarEntry::Kind::action:
        case MenuBarEntry::Kind::toggle:
            break;
        }
        QAction *action = menu.addAction(entry.text);
        action->setEnabled(entry.enabled);
        action->setShortcut(entry.shortcut);
        // The chords are global shortcuts of their own; the menu only names them.
        action->setShortcutContext(Qt::WidgetShortcut);
        // A symbol without an icon is left out and the entry shows its text alone.
        if (!entry.symbol.isEmpty() && GlassSymbols::hasIcon(entry.symbol))
            action->setIcon(QIcon(GlassSymbols::iconFile(entry.symbol)));
        if (entry.kind == MenuBarEntry::Kind::toggle) {
            action->setCheckable(true);
            action->setChecked(entry.checked);
        }
        // An entry without a trigger stays visible but is connected to nothing. Old connections go
        // with the actions that clear() deletes, so a refill never runs a trigger twice.
        if (entry.trigger)
            QObject::connect(action, &QAction::triggered, &menu, entry.trigger);
    }
}

} // namespace MenuBarMenu
