#pragma once

#include "Learning/AXText.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class Pasteboard;
class TextOutput;
struct PasteboardSnapshot;

// The application a fix-selection command works in: the one whose window
// was active when the command started.
struct FixTarget
{
    qint64 pid = 0;
    std::optional<QString> bundleID;
    // The X11 window that was active, activated again before the paste.
    std::optional<quint64> window;
    bool operator==(const FixTarget &) const = default;
};

// The text selected in another application: its focused field's selection
// over the accessibility bus, else a synthetic Ctrl+C read off the
// clipboard, after which the user's clipboard is put back as it was. A
// password field gives nothing and is never copied from; neither is an
// excluded application (Ctrl+C stops a terminal's job). Main thread; the
// collaborators outlive the reader.
class SelectionReader
{
public:
    using Milliseconds = std::chrono::milliseconds;

    struct Environment
    {
        // None: no accessibility bus, only the copy is tried.
        AXWorker *accessibility = nullptr;
        // Whether the program may post keys into the session at all.
        std::function<bool()> isTrusted;
        Pasteboard *pasteboard = nullptr;
        TextOutput *output = nullptr;
        // Posts Ctrl+C into the active window once the user's own modifiers
        // are let go (or released after `modifierWait`); false when it could not.
        std::function<QCoro::Task<bool>()> postCopy;
        std::function<QCoro::Task<>(Milliseconds)> sleep;
        std::function<Milliseconds()> now;
    };

    static constexpr Milliseconds accessibilityDeadline{300};
    static constexpr Milliseconds modifierWait{600};
    static constexpr Milliseconds copyWait{400};
    static constexpr Milliseconds copyPoll{25};

    explicit SelectionReader(Environment environment);

    // The selection exactly as read (untrimmed), or none.
    QCoro::Task<std::optional<QString>> read(FixTarget target);
    // The copy fall-back alone.
    QCoro::Task<std::optional<QString>> copySelection();

    static bool isExcluded(const std::optional<QString> &bundleID);
    // The plain text of a clipboard's contents, none when it holds none.
    static std::optional<QString> plainText(const PasteboardSnapshot &contents);

private:
    Environment m_env;
};
