#pragma once

#include "Learning/EditSpan.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

// One accessible element of another application, by its identity on the
// accessibility bus. Plain value: it crosses between threads freely.
struct AXElementRef
{
    QString busName;
    QString path;
    bool operator==(const AXElementRef &) const = default;
};

// What one read of a text field shows. Offsets are UTF-16 code units.
struct AXTextSnapshot
{
    qint64 pid = 0;
    std::optional<QString> bundleID;
    std::optional<QString> appName;
    std::optional<QString> role;
    std::optional<QString> subrole;
    // A password field: neither its value nor its selection is read. Also
    // set, without a role, when the role could not be read.
    bool isSecure = false;
    std::optional<qsizetype> length;
    // None too for a text over the limit.
    std::optional<QString> value;
    std::optional<TextRange> selection;
    bool operator==(const AXTextSnapshot &) const = default;
};

// Synchronous reads of other applications' text fields. Each is a blocking
// request to another process, so they are made only on the accessibility
// worker thread (AXWorker), never on the main thread. Every failure reads
// as none.
class AXText
{
public:
    static constexpr qsizetype valueLimit = 50000;

    virtual ~AXText() = default;
    // The focused element of a process.
    virtual std::optional<AXElementRef> focusedElement(qint64 pid) = 0;
    // The element the desktop reports focused now, in that process when
    // one is given.
    virtual std::optional<AXElementRef> focusedChild(std::optional<qint64> pid) = 0;
    virtual AXTextSnapshot snapshot(const AXElementRef &element) = 0;
    virtual std::optional<QString> value(const AXElementRef &element) = 0;
    // No selection reads as the caret with length 0.
    virtual std::optional<TextRange> selectedRange(const AXElementRef &element) = 0;
    // The value and its selection from one read of the text: a busy field
    // answers each request late.
    virtual std::optional<std::pair<QString, std::optional<TextRange>>>
    valueAndSelection(const AXElementRef &element)
    {
        const std::optional<QString> text = value(element);
        if (!text)
            return std::nullopt;
        return std::pair(*text, selectedRange(element));
    }
    // None for a password field.
    virtual std::optional<QString> selectedText(const AXElementRef &element) = 0;
    // Selects the range (UTF-16 units) in the field; false when the field
    // refused or is a password field. The field may answer late: read the
    // selection back to know it holds.
    virtual bool setSelectedRange(const AXElementRef &element, const TextRange &range) = 0;
    // A password field: nothing of it may be read or copied.
    virtual bool isSecure(const AXElementRef &element) { return snapshot(element).isSecure; }
    virtual std::optional<bool> isFocused(const AXElementRef &element) = 0;
    // Whether the window that holds the element is the active one, as the
    // bus last told; none when it has not told.
    virtual std::optional<bool> isWindowActive(const AXElementRef &) { return std::nullopt; }
    // Whether the process has an application of its own on the bus.
    virtual bool answers(qint64 pid) { return focusedElement(pid).has_value(); }
};

// The one thread that makes accessibility requests, and its reads.
class AXWorker
{
public:
    virtual ~AXWorker() = default;
    // Queues a job on the worker thread; jobs run in order.
    virtual void post(std::function<void()> job) = 0;
    // Usable only inside jobs run on the worker.
    virtual AXText &text() = 0;
};
