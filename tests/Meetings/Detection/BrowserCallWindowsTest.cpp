/*
 * Hands BrowserCallWindows made-up accessibility trees and checks whether it reports a call, no
 * call or unknown. A fake desktop maps process ids to window lists, and each window is a tree of
 * fake elements whose attributes may be missing. The check walks that tree for window and tab
 * titles. Read counters on the elements show how far the walk went, which the titles alone would
 * not reveal.
 */
#include "Meetings/Detection/BrowserCallWindows.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Role = AccessibleElement::Role;
using Check = BrowserCallWindows::Check;

// A tree element that counts how often it was asked for its role.
class FakeElement final : public AccessibleElement
{
public:
    std::optional<Role> roleValue;
    std::optional<QString> titleValue;
    std::optional<QString> descriptionValue;
    // Defaults to a list that can be read but is empty; nullopt would mean the children could not
    // be read.
    std::optional<QList<std::shared_ptr<AccessibleElement>>> childList =
        QList<std::shared_ptr<AccessibleElement>>{};
    // Mutable because the interface declares role() and children() const, yet both have to count
    // their calls.
    mutable int roleReads = 0;
    mutable int childReads = 0;

    std::optional<Role> role() const override
    {
        ++roleReads;
        return roleValue;
    }
    std::optional<QString> title() const override { return titleValue; }
    std::optional<QString> description() const override { return descriptionValue; }
    std::optional<QList<std::shared_ptr<AccessibleElement>>> children() const override
    {
        ++childReads;
        return childList;
    }
};

// Returns the fake type and not the interface, so that a test can still set a description or look
// at the counters after putting the element into a tree.
std::shared_ptr<FakeElement> element(std::optional<Role> role, std::optional<QString> title = {},
                                     QList<std::shared_ptr<AccessibleElement>> children = {})
{
    auto e = std::make_shared<FakeElement>();
    e->roleValue = role;
    e->titleValue = std::move(title);
    e->childList = std::move(children);
    return e;
}

std::shared_ptr<FakeElement> tab(const QString &title)
{
    return element(Role::tab, title);
}

std::shared_ptr<FakeElement> window(const QString &title,
                                    QList<std::shared_ptr<AccessibleElement>> children)
{
    return element(Role::window, title, std::move(children));
}

class FakeDesktop final : public AccessibleDesktop
{
public:
    // A process id missing from the map and one mapped to nullopt give the same answer: its
    // windows cannot be read.
    std::map<qint64, std::optional<QList<std::shared_ptr<AccessibleElement>>>> byPid;
    std::optional<QList<std::shared_ptr<AccessibleElement>>> windows(qint64 pid) override
    {
        const auto found = byPid.find(pid);
        return found == byPid.end() ? std::nullopt : found->second;
    }
};

TEST(BrowserCallWindows, AnswersFromWindowAndTabTitles)
{
    struct Case
    {
        const char *name;
        std::optional<QList<std::shared_ptr<AccessibleElement>>> windows;
        Check expected;
    };
    const auto strip = [](QList<std::shared_ptr<AccessibleElement>> tabs) {
        return element(Role::tabList, {}, std::move(tabs));
    };
    // Names match as part of a word and in any case, so "ZOOMED in" counts as a call. Answering
    // noCall takes at least one tab that was reached, even a nameless one; without a tab the
    // answer stays unknown. In the last case the Zoom tab lies below a web document, whose content
    // is skipped, so the Docs tab decides.
    const QList<Case> cases{
        {"window title names zoom in any case",
         QList<std::shared_ptr<AccessibleElement>>{window(QStringLiteral("ZOOMED in"), {})},
         Check::call},
        {"meet tab beside an inbox tab",
         QList<std::shared_ptr<AccessibleElement>>{window(
             QStringLiteral("Inbox - Mail"),
             {strip({tab(QStringLiteral("Inbox (3)")), tab(QStringLiteral("Standup - meet"))})})},
         Check::call},
        {"inbox tab alone",
         QList<std::shared_ptr<AccessibleElement>>{
             window(QStringLiteral("Inbox - Mail"), {strip({tab(QStringLiteral("Inbox (3)"))})})},
         Check::noCall},
        {"no tab strip",
         QList<std::shared_ptr<AccessibleElement>>{
             window(QStringLiteral("Inbox - Mail"), {element(Role::other)})},
         Check::unknown},
        {"windows unreadable", std::nullopt, Check::unknown},
        {"a tab without title or description still counts as read",
         QList<std::shared_ptr<AccessibleElement>>{
             window(QStringLiteral("Mail"), {strip({element(Role::tab)})})},
         Check::noCall},
        {"page content is never read",
         QList<std::shared_ptr<AccessibleElement>>{
             window(QStringLiteral("Docs"),
                    {element(Role::webDocument, {}, {tab(QStringLiteral("Join the Zoom call"))}),
                     strip({tab(QStringLiteral("Docs"))})})},
         Check::noCall},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        desktop.byPid[10] = c.windows;
        EXPECT_EQ(BrowserCallWindows::check(desktop, {10}), c.expected);
    }
}

TEST(BrowserCallWindows, ADescriptionStandsInForAMissingTitle)
{
    auto described = element(Role::tab);
    described->descriptionValue = QStringLiteral("Planning - Jitsi");
    // The tab hangs directly below the window, so a tab is found without a tab list around it.
    const auto titles = BrowserCallWindows::tabTitles(*window(QStringLiteral("x"), {described}));
    ASSERT_TRUE(titles);
    EXPECT_EQ(*titles, QList<QString>{QStringLiteral("Planning - Jitsi")});
}

TEST(BrowserCallWindows, ALaterProcessWithATabStripMakesItNoCall)
{
    FakeDesktop desktop;
    desktop.byPid[1] = std::nullopt;
    desktop.byPid[2] = QList<std::shared_ptr<AccessibleElement>>{window(
        QStringLiteral("Mail"), {element(Role::tabList, {}, {tab(QStringLiteral("Inbox"))})})};
    // The unreadable windows of process 1 do not settle the answer: the check goes on to process
    // 2, whose tab names no call.
    EXPECT_EQ(BrowserCallWindows::check(desktop, {1, 2}), Check::noCall);
    // Process 3 has no entry in the map, so nothing is known about it.
    EXPECT_EQ(BrowserCallWindows::check(desktop, {3}), Check::unknown);
}

TEST(BrowserCallWindows, ExaminesAtMostTwoHundredElementsWithARole)
{
    // 150 nameless elements without a role, then 300 with one; a call tab last.
    QList<std::shared_ptr<AccessibleElement>> children;
    QList<std::shared_ptr<FakeElement>> fakes;
    // These come first to show that elements without a role use up none of the limit. If they did,
    // 200 - 1 - 150 = 49 of the later elements would be examined instead of 199.
    for (int i = 0; i < 150; ++i) {
        fakes.append(element(std::nullopt));
        children.append(fakes.last());
    }
    for (int i = 0; i < 300; ++i) {
        fakes.append(element(Role::other));
        children.append(fakes.last());
    }
    auto late = tab(QStringLiteral("Daily - Meet"));
    children.append(late);
    auto root = window(QStringLiteral("Mail"), children);
    FakeDesktop desktop;
    desktop.byPid[1] = QList<std::shared_ptr<AccessibleElement>>{root};

    // The call tab lies beyond the limit and no other tab was reached, so the answer is unknown
    // and not noCall.
    EXPECT_EQ(BrowserCallWindows::check(desktop, {1}), Check::unknown);
    // The window and 199 children with a role were examined; nothing after.
    int rolesRead = 0;
    for (const auto &fake : fakes)
        rolesRead += fake->roleReads;
    // The 150 elements without a role were asked too, since their role has to be read to learn
    // that it is missing. That makes 349 reads in all.
    EXPECT_EQ(rolesRead, 150 + 199);
    EXPECT_EQ(fakes.last()->roleReads, 0);
    EXPECT_EQ(late->roleReads, 0);
}

TEST(BrowserCallWindows, ReadsChildrenDownToTwelveLevelsBelowTheWindow)
{
    // A chain window -> level 1 -> ... -> level 14; a tab on every level.
    QList<std::shared_ptr<FakeElement>> levels;
    std::shared_ptr<FakeElement> below;
    // Built from the bottom up, because each node takes the one below it as a child. Prepending
    // puts level 1 first, so levels[n] is level n + 1.
    for (int level = 14; level >= 1; --level) {
        auto node = element(Role::other);
        node->childList = QList<std::shared_ptr<AccessibleElement>>{};
        // Level 14 is made first and has no node below it, so it gets a tab alone.
        if (below)
            node->childList->append(below);
        // A node's tab sits one level deeper than the node itself, hence level + 1 in its title.
        node->childList->append(tab(QStringLiteral("level %1").arg(level + 1)));
        levels.prepend(node);
        below = node;
    }
    auto root = window(QStringLiteral("w"), {levels.first()});
    // The walk meets the window, 12 nodes and 11 tabs, 24 elements in all, so the depth limit
    // stops it and not the limit of 200 elements.
    const auto titles = BrowserCallWindows::tabTitles(*root);
    ASSERT_TRUE(titles);
    // Tabs on levels 2 to 12 are seen; children of level 12 are never read.
    EXPECT_EQ(titles->size(), 11);
    EXPECT_TRUE(titles->contains(QStringLiteral("level 12")));
    EXPECT_FALSE(titles->contains(QStringLiteral("level 13")));
    EXPECT_EQ(levels[10]->childReads, 1); // level 11
    // Level 12 is examined itself, as its role read shows, but its children are not fetched. The
    // level 13 tab and everything below therefore stay unseen.
    EXPECT_EQ(levels[11]->childReads, 0); // level 12
    EXPECT_EQ(levels[11]->roleReads, 1);
    EXPECT_EQ(levels[12]->roleReads, 0); // level 13
}

} // namespace
