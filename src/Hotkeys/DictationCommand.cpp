/*
 * Maps command words to commands and back, and turns a command into the key events that the
 * shortcut itself would produce. One table serves the parsing, the naming and the listing of
 * words, so these cannot disagree. The commands of the other chords produce no events and have to
 * be recognised with isChord().
 */
#include "Hotkeys/DictationCommand.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

// A new command needs a row here and a larger array size; without a row fromName() does not find
// it and name() gives an empty string.
constexpr std::array<std::pair<DictationCommand, const char *>, 8> commandNames{{
    {DictationCommand::start, "start"},
    {DictationCommand::stop, "stop"},
    {DictationCommand::toggle, "toggle"},
    {DictationCommand::press, "press"},
    {DictationCommand::release, "release"},
    {DictationCommand::note, "note"},
    {DictationCommand::correction, "correction"},
    {DictationCommand::meeting, "meeting"},
}};

// Both events carry the same time, so the press has zero length and counts as short.
QList<HotkeyEvent> tap(double now)
{
    return {HotkeyEvents::Down{now}, HotkeyEvents::Up{now, true}};
}

} // namespace

namespace DictationCommands {

// The match is exact and case-sensitive: "start" is found, "Start" is not.
std::optional<DictationCommand> fromName(const QString &name)
{
    for (const auto &[command, text] : commandNames) {
        if (name == QLatin1String(text))
            return command;
    }
    return std::nullopt;
}

QString name(DictationCommand command)
{
    for (const auto &[known, text] : commandNames) {
        if (known == command)
            return QString::fromLatin1(text);
    }
    return {};
}

QString names()
{
    QStringList all;
    for (const auto &entry : commandNames)
        all.append(QString::fromLatin1(entry.second));
    return all.join(QLatin1Char('|'));
}

bool isChord(DictationCommand command)
{
    return command == DictationCommand::note || command == DictationCommand::correction ||
           command == DictationCommand::meeting;
}

// A press while a take runs stops it and a short press from idle leaves it
// running, so start and stop are a tap sent only when they change something.
QList<HotkeyEvent> events(DictationCommand command, bool takeRunning, double now)
{
    switch (command) {
    case DictationCommand::start:
        // Starting during a take would send a tap that stops it, so nothing is sent; stop is the
        // mirror case.
        return takeRunning ? QList<HotkeyEvent>{} : tap(now);
    case DictationCommand::stop:
        return takeRunning ? tap(now) : QList<HotkeyEvent>{};
    case DictationCommand::toggle:
        return tap(now);
    case DictationCommand::press:
        // Sent whatever the take is doing. The matching Up comes from a separate release command,
        // and the time between the two separates a hold from a tap.
        return {HotkeyEvents::Down{now}};
    case DictationCommand::release:
        return {HotkeyEvents::Up{now, true}};
    case DictationCommand::note:
    case DictationCommand::correction:
    case DictationCommand::meeting:
        // Empty here does not mean there is nothing to do, so check isChord() before relying on
        // the list.
        return {};
    }
    return {};
}

} // namespace DictationCommands
