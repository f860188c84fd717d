/*
 * Finds an installed settings program for a page by walking a fixed table, and starts it detached.
 * Looking up the command is separate from running it, so a caller can learn whether one exists
 * without launching anything.
 */
#include "Audio/SettingsPages.h"

#include <QProcess>
#include <QStandardPaths>

namespace SettingsPages {
namespace {

// Within a page, table order is preference: soundInput tries gnome-control-center first,
// soundRecording tries pavucontrol first.
struct Candidate
{
    Page page;
    const char *program;
    const char *argument; // nullptr: the program opens on the page itself
};

// GNOME, KDE Plasma, then the standalone tools other desktops use.
constexpr Candidate candidates[] = {
    {Page::accessibility, "gnome-control-center", "universal-access"},
    {Page::accessibility, "systemsettings", "kcm_access"},
    {Page::accessibility, "xfce4-accessibility-settings", nullptr},
    {Page::soundInput, "gnome-control-center", "sound"},
    {Page::soundInput, "systemsettings", "kcm_pulseaudio"},
    {Page::soundInput, "pavucontrol", "--tab=4"},
    {Page::soundRecording, "pavucontrol", "--tab=2"},
    {Page::soundRecording, "gnome-control-center", "sound"},
    {Page::soundRecording, "systemsettings", "kcm_pulseaudio"},
};

} // namespace

std::optional<Command> command(Page page)
{
    for (const Candidate &candidate : candidates) {
        if (candidate.page != page)
            continue;
        const QString program =
            QStandardPaths::findExecutable(QString::fromLatin1(candidate.program));
        // Not installed; a later row for the same page may still match.
        if (program.isEmpty())
            continue;
        QStringList arguments;
        // A null argument leaves the list empty instead of passing an empty string.
        if (candidate.argument)
            arguments.append(QString::fromLatin1(candidate.argument));
        return Command{program, arguments};
    }
    return std::nullopt;
}

bool open(Page page)
{
    const std::optional<Command> found = command(page);
    // True means the process started, not that the page was shown.
    return found && QProcess::startDetached(found->program, found->arguments);
}

} // namespace SettingsPages
