#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One element of an accessibility tree of another application, as the
// browser check reads it. Every read may fail (nothing); an implementation
// bounds each read by its own time-out. Read only on the thread that made it.
class AccessibleElement
{
public:
    // The roles the check tells apart; everything else is `other`.
    enum class Role { window, tab, tabList, webDocument, scrollPane, list, tree, table, other };

    virtual ~AccessibleElement() = default;
    virtual std::optional<Role> role() const = 0;
    virtual std::optional<QString> title() const = 0;
    virtual std::optional<QString> description() const = 0;
    // Nothing when the children cannot be read.
    virtual std::optional<QList<std::shared_ptr<AccessibleElement>>> children() const = 0;
};

// Where the check finds the top-level windows of a process.
class AccessibleDesktop
{
public:
    virtual ~AccessibleDesktop() = default;
    // Nothing when the process's windows cannot be read.
    virtual std::optional<QList<std::shared_ptr<AccessibleElement>>> windows(qint64 pid) = 0;
};

// Whether a browser shows a call, from the titles of its windows and tabs.
// Reads only; never changes, focuses or presses anything.
namespace BrowserCallWindows {

enum class Check { call, noCall, unknown };

// At most this many elements with a readable role are examined per window,
// down to this many levels below it (the window is level 0).
constexpr int maxElements = 200;
constexpr int maxDepth = 12;

// `processes`: every process of the browser, in order. `call` when a title
// names a call service; `noCall` when a tab strip was read and none does;
// `unknown` when no tab strip could be read.
Check check(AccessibleDesktop &desktop, const QList<qint64> &processes);

// The titles of the tabs of one window, nothing when it shows no tab.
std::optional<QList<QString>> tabTitles(const AccessibleElement &window);

} // namespace BrowserCallWindows
