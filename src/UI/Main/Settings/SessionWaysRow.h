#pragma once

#include "Hotkeys/Hotkey.h"

#include <QString>
#include <QWidget>

#include <functional>

class AppSettings;
class QLabel;
class QPlainTextEdit;

// What a Wayland session gave the program at start, by the ways' ids
// ("sway-binds", "wlr-virtual-keyboard", ...), for the texts that say so.
struct SessionWaysInfo
{
    bool wayland = false;
    QString shortcut;
    QString typing;
    QString clipboard;
    // The lines the user pastes into the desktop's configuration for a
    // shortcut; none where the session reports the shortcut itself.
    std::function<QStringList(const Hotkey &)> bindLines;
};

// Says, in a Wayland session, how the shortcut, the paste and the clipboard
// work here and what the user does where one is missing; shows the bind
// lines for the current shortcut, selectable. Hidden in an X11 session.
// Main thread.
class SessionWaysRow : public QWidget
{
    Q_OBJECT
public:
    SessionWaysRow(SessionWaysInfo info, AppSettings &settings, QWidget *parent = nullptr);

    // The sentences shown, one per way (also for the onboarding and tests).
    static QString shortcutText(const SessionWaysInfo &info);
    static QString typingText(const SessionWaysInfo &info);
    static QString clipboardText(const SessionWaysInfo &info);

    QString lines() const;

private:
    void showLines();

    SessionWaysInfo m_info;
    AppSettings &m_settings;
    QPlainTextEdit *m_lines = nullptr;
};
