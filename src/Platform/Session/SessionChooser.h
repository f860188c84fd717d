#pragma once

#include "Platform/Session/SessionOffer.h"
#include "Platform/Session/SessionWays.h"

#include <QList>
#include <functional>

// Picks, for each of the shortcut, the typing and the clipboard, the first
// way the session offers, in the order the ways were added. Every concern
// ends with a way that is always offered, so a choice always exists.
class SessionChooser
{
public:
    using Offered = std::function<bool(const SessionOffer &)>;

    void addShortcutWay(ShortcutWay way, Offered offered);
    void addTypingWay(TypingWay way, Offered offered);
    void addClipboardWay(ClipboardWay way, Offered offered);

    // Ways with an empty id where none of a concern's ways is offered.
    SessionWays choose(const SessionOffer &offer) const;

    QStringList shortcutWayIds() const;
    QStringList typingWayIds() const;
    QStringList clipboardWayIds() const;

private:
    template<typename Way>
    struct Candidate
    {
        Way way;
        Offered offered;
    };

    template<typename Way>
    static Way first(const QList<Candidate<Way>> &candidates, const SessionOffer &offer);
    template<typename Way>
    static QStringList ids(const QList<Candidate<Way>> &candidates);

    QList<Candidate<ShortcutWay>> m_shortcuts;
    QList<Candidate<TypingWay>> m_typing;
    QList<Candidate<ClipboardWay>> m_clipboards;
};
