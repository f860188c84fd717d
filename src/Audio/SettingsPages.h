#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The desktop's own settings pages that a permission points the user to.
// Linux has no common link for them: each desktop ships its own settings
// program, so the first one installed is started on the page.
namespace SettingsPages {

// soundRecording: where the desktop shows which programs record which
// source, the monitors of the outputs included.
enum class Page { accessibility, soundInput, soundRecording };

struct Command
{
    QString program;
    QStringList arguments;
    bool operator==(const Command &) const = default;
};

// The command that opens `page`, from the first known settings program
// found on the search path; nothing when the desktop has none of them.
std::optional<Command> command(Page page);
// Starts that command detached; false when there is none or it fails to start.
bool open(Page page);

} // namespace SettingsPages
