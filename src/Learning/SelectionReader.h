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
// excluded application (Ctrl+C stops a terminal's job). Before the fix is
// pasted, the same text is made the field's selection again: the focus
// leaves the field for the correction panel and comes back, and a field
// may drop its selection meanwhile. Main thread; the collaborators outlive
// the reader.
class SelectionReader
{
public:
    using Milliseconds = std::chrono::milliseconds;

    // What was read, and where it stood when the bus told.
    struct Selection
    {
        // Exactly as read (untrimmed).
        QString text;
        // Read over the bus: the field and the text's range in it.
        std::optional<AXElementRef> field;
        std::optional<TextRange> range;
        bool operator==(const Selection &) const = default;
    };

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
        // Waits, at most the given time, until the user has let go of every
        // key: while the shortcut's key is down its grab keeps the field
        // unfocused. True when they were let go. None: no wait.
        std::function<QCoro::Task<bool>(Milliseconds)> letGo;
        std::function<QCoro::Task<>(Milliseconds)> sleep;
        std::function<Milliseconds()> now;
    };

    static constexpr Milliseconds accessibilityDeadline{300};
    // How soon a field without the focus yet is looked for again.
    static constexpr Milliseconds focusRetry{25};
    // Bounds, not the expected times: a busy desktop answers late.
    static constexpr Milliseconds reselectDeadline{3000};
    static constexpr Milliseconds reselectRetry{50};
    static constexpr Milliseconds modifierWait{600};
    // A bound: a busy field answers the copy late, and a copy that lands
    // after we gave up would stay on the clipboard in place of the user's.
    static constexpr Milliseconds copyWait{2000};
    static constexpr Milliseconds copyPoll{25};

    explicit SelectionReader(Environment environment);

    // The selection, or none.
    QCoro::Task<std::optional<Selection>> read(FixTarget target);
    // The copy fall-back alone.
    QCoro::Task<std::optional<QString>> copySelection();
    // Makes the field in front select exactly `selection` again, by its
    // range over the bus, else makes sure by a copy that it still does.
    // False when neither holds: a paste would land beside the text.
    QCoro::Task<bool> reselect(FixTarget target, Selection selection);

    static bool isExcluded(const std::optional<QString> &bundleID);
    // The plain text of a clipboard's contents, none when it holds none.
    static std::optional<QString> plainText(const PasteboardSnapshot &contents);

private:
    Environment m_env;
};
