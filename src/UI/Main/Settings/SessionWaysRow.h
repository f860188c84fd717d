#pragma once

#include "Hotkeys/Hotkey.h"

#include <QString>
#include <QWidget>

#include <functional>

class AppSettings;
class QLabel;
class QLayout;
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
    std::function<QStringList(const Hotkey &)> bindLines{};
    // Adds the desktop's shortcut for a hotkey, where the program can
    // (GNOME's custom shortcut); false when it could not.
    std::function<bool(const Hotkey &)> installBinding{};
    // The opt-in reader of the keyboard devices: whether it is on, and
    // turning it on or off for the next start. Unset: not offered here.
    std::function<bool()> readsKeyboardDevices{};
    std::function<void(bool)> setReadsKeyboardDevices{};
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
    void addInstall(QLayout &stack);
    void addDeviceReader(QLayout &stack);

    SessionWaysInfo m_info;
    AppSettings &m_settings;
    QPlainTextEdit *m_lines = nullptr;
};
