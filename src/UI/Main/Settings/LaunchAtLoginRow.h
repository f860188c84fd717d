#pragma once

#include "UI/Main/InlineStatus.h"
#include "UI/Main/Settings/SettingsPageServices.h"

#include <QWidget>

#include <optional>

class GlassToggleRow;
class OptionalStatusLine;

// Starts the application with the desktop session (an autostart entry):
// a switch showing the entry as read back, and under it why it cannot work
// or how the last change failed.
class LaunchAtLoginRow : public QWidget
{
    Q_OBJECT

public:
    explicit LaunchAtLoginRow(LoginItemService service, QWidget *parent = nullptr);

    static std::optional<InlineStatus> note(const LoginItemState &state);

    GlassToggleRow *toggleRow() const { return m_toggle; }
    OptionalStatusLine *noteLine() const { return m_note; }

private:
    void sync();

    LoginItemService m_service;
    GlassToggleRow *m_toggle;
    OptionalStatusLine *m_note;
};
