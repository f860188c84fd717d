/*
 * Looks for a call in a browser by reading window titles and, through a bounded depth-first walk,
 * the titles of tabs. Each window gets a new walk with its own budget, and one matching title ends
 * the whole check. Windows that show no tab, and processes that cannot be read, leave the answer
 * open instead of counting against a call.
 */
#include "Meetings/Detection/BrowserCallWindows.h"

#include "Meetings/Detection/MeetingAppCatalog.h"

namespace BrowserCallWindows {

namespace {

using Role = AccessibleElement::Role;

bool isSkipped(Role role)
{
    // Page content and long lists hold no tabs and may be huge.
    return role == Role::webDocument || role == Role::scrollPane || role == Role::list ||
           role == Role::tree || role == Role::table;
}

struct Walk
{
    int examined = 0;
    bool sawTab = false;
    QList<QString> titles;

    void visit(const AccessibleElement &element, int level)
    {
        if (examined >= maxElements)
            return;
        const std::optional<Role> role = element.role();
        // An element without a readable role is left out together with everything below it and
        // uses up no budget.
        if (!role)
            return;
        // Skipped containers and tabs count too, though their children go unread.
        ++examined;
        if (isSkipped(*role))
            return;
        if (*role == Role::tab) {
            sawTab = true;
            std::optional<QString> title = element.title();
            // The description stands in for an unreadable title. A tab with neither still sets
            // sawTab, so the window counts as read.
            if (!title)
                title = element.description();
            if (title)
                titles.append(*title);
            return;
        }
        // Elements more than maxDepth levels below the window are never read.
        if (level >= maxDepth)
            return;
        const auto children = element.children();
        if (!children)
            return;
        for (const std::shared_ptr<AccessibleElement> &child : *children) {
            if (child)
                visit(*child, level + 1);
        }
    }
};

} // namespace

std::optional<QList<QString>> tabTitles(const AccessibleElement &window)
{
    Walk walk;
    walk.visit(window, 0);
    if (!walk.sawTab)
        return std::nullopt;
    return walk.titles;
}

Check check(AccessibleDesktop &desktop, const QList<qint64> &processes)
{
    bool readable = false;
    for (const qint64 pid : processes) {
        const auto windows = desktop.windows(pid);
        if (!windows)
            continue;
        for (const std::shared_ptr<AccessibleElement> &window : *windows) {
            if (!window)
                continue;
            const std::optional<QString> title = window->title();
            if (title && MeetingAppCatalog::isCallTitle(*title))
                return Check::call;
            const std::optional<QList<QString>> tabs = tabTitles(*window);
            if (!tabs)
                continue;
            for (const QString &tab : *tabs) {
                if (MeetingAppCatalog::isCallTitle(tab))
                    return Check::call;
            }
            // Reached only when a tab was seen and no title matched. One such window is enough for
            // noCall, even if others stayed unread.
            readable = true;
        }
    }
    return readable ? Check::noCall : Check::unknown;
}

} // namespace BrowserCallWindows
