/*
 * Plays both the accessibility worker and its text interface over one in-memory field, so code
 * that polls a text field can be tested without a real bus. A posted job runs inline and its reads
 * come back to the same object, which answers from the current field state. Each read names an
 * element, a process or neither, and a mismatch gives an empty or false answer. The test changes
 * the field through an edit callback and then looks at the read count, the selection count and the
 * value-read flag. One mutex guards the field and these records.
 */
#pragma once

#include "Learning/AXText.h"

#include <mutex>

// One text field of another application, read as the accessibility bus
// would be. The test edits it between polls.
class FakeAccessibility : public AXWorker, public AXText
{
public:
    struct Field
    {
        AXElementRef element{QStringLiteral(":1.7"),
                             QStringLiteral("/org/a11y/atspi/accessible/5")};
        qint64 pid = 4242;
        std::optional<QString> bundleID = QStringLiteral("org.gnome.TextEditor");
        QString value;
        std::optional<TextRange> selection;
        bool focused = true;
        // What the bus tells of the field's window being the active one.
        std::optional<bool> windowActive = true;
        // While set, the text and selection are withheld, but a snapshot still gives the length
        // and a password role.
        bool secure = false;
        // Clearing this makes value() fail; snapshot() does not look at it and still returns the
        // text.
        bool readable = true;
        // Whether a selection set over the bus takes.
        bool selectable = true;
    };

    // Reads answer at once, on the caller's thread: the watch's real-time
    // deadlines can then never pass on a loaded machine, and the test clock
    // alone decides what happens when.
    void post(std::function<void()> job) override { job(); }
    AXText &text() override { return *this; }

    std::optional<AXElementRef> focusedElement(qint64 pid) override
    {
        const std::lock_guard lock(m_mutex);
        ++m_reads;
        if (!m_field.focused || m_field.pid != pid)
            return std::nullopt;
        return m_field.element;
    }
    std::optional<AXElementRef> focusedChild(std::optional<qint64> pid) override
    {
        const std::lock_guard lock(m_mutex);
        // Without a pid the focused field matches whichever process owns it; with one, the pid
        // must be equal.
        if (!m_field.focused || (pid && *pid != m_field.pid))
            return std::nullopt;
        return m_field.element;
    }
    AXTextSnapshot snapshot(const AXElementRef &element) override
    {
        const std::lock_guard lock(m_mutex);
        // Counted before the element is compared, so a read that finds nothing counts too.
        ++m_reads;
        AXTextSnapshot snapshot;
        if (element != m_field.element)
            return snapshot;
        snapshot.pid = m_field.pid;
        snapshot.bundleID = m_field.bundleID;
        snapshot.isSecure = m_field.secure;
        snapshot.role = m_field.secure ? QStringLiteral("password text") : QStringLiteral("text");
        // Counted in UTF-16 units, as are the selection's offsets: "ą" is 1, an emoji outside the
        // basic plane is 2.
        snapshot.length = m_field.value.size();
        if (!m_field.secure) {
            m_valueRead = true;
            snapshot.value = m_field.value;
            snapshot.selection = m_field.selection;
        }
        return snapshot;
    }
    std::optional<QString> value(const AXElementRef &element) override
    {
        const std::lock_guard lock(m_mutex);
        ++m_reads;
        if (element != m_field.element || !m_field.readable || m_field.secure)
            return std::nullopt;
        m_valueRead = true;
        return m_field.value;
    }
    std::optional<TextRange> selectedRange(const AXElementRef &element) override
    {
        const std::lock_guard lock(m_mutex);
        if (element != m_field.element || m_field.secure)
            return std::nullopt;
        return m_field.selection;
    }
    std::optional<QString> selectedText(const AXElementRef &element) override
    {
        const std::lock_guard lock(m_mutex);
        if (element != m_field.element || m_field.secure || !m_field.selection)
            return std::nullopt;
        return m_field.value.mid(m_field.selection->location, m_field.selection->length);
    }
    bool setSelectedRange(const AXElementRef &element, const TextRange &range) override
    {
        const std::lock_guard lock(m_mutex);
        // Counts attempts, including those refused below.
        ++m_selectionsSet;
        // A range ending exactly at the end of the value is accepted; one unit further is refused.
        if (element != m_field.element || m_field.secure || range.end() > m_field.value.size())
            return false;
        if (m_field.selectable)
            m_field.selection = range;
        // Success is reported even when selectable is false and the selection stayed as it was, so
        // a caller learns the truth only by reading the selection back.
        return true;
    }
    bool isSecure(const AXElementRef &element) override
    {
        const std::lock_guard lock(m_mutex);
        return element == m_field.element && m_field.secure;
    }
    std::optional<bool> isFocused(const AXElementRef &element) override
    {
        const std::lock_guard lock(m_mutex);
        // An unknown element gives no answer rather than false, which would mean a known field
        // without focus.
        if (element != m_field.element)
            return std::nullopt;
        return m_field.focused;
    }

    std::optional<bool> isWindowActive(const AXElementRef &element) override
    {
        const std::lock_guard lock(m_mutex);
        if (element != m_field.element)
            return std::nullopt;
        return m_field.windowActive;
    }

    // Changes the field under the worker's lock.
    void edit(const std::function<void(Field &)> &change)
    {
        // The lock is held while the callback runs and is not recursive, so the callback must work
        // on the Field it is given and call no locking method of this object.
        const std::lock_guard lock(m_mutex);
        change(m_field);
    }
    Field field()
    {
        const std::lock_guard lock(m_mutex);
        // Returns a copy, which later edits do not change.
        return m_field;
    }
    int reads()
    {
        const std::lock_guard lock(m_mutex);
        return m_reads;
    }
    int selectionsSet()
    {
        const std::lock_guard lock(m_mutex);
        return m_selectionsSet;
    }
    bool valueRead()
    {
        const std::lock_guard lock(m_mutex);
        return m_valueRead;
    }

private:
    std::mutex m_mutex;
    Field m_field;
    int m_reads = 0;
    int m_selectionsSet = 0;
    // Stays set once a read has handed out the whole value; snapshots of a secure field leave it
    // alone.
    bool m_valueRead = false;
};
