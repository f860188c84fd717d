/*
 * Keeps one candidate list per concern, pairing each way with its test, and walks it in the order
 * of adding. Choosing only copies the way with its id and makers; no part is built until a maker
 * is called.
 */
#include "Platform/Session/SessionChooser.h"

void SessionChooser::addShortcutWay(ShortcutWay way, Offered offered)
{
    m_shortcuts.append({std::move(way), std::move(offered)});
}

void SessionChooser::addTypingWay(TypingWay way, Offered offered)
{
    m_typing.append({std::move(way), std::move(offered)});
}

void SessionChooser::addClipboardWay(ClipboardWay way, Offered offered)
{
    m_clipboards.append({std::move(way), std::move(offered)});
}

template<typename Way>
Way SessionChooser::first(const QList<Candidate<Way>> &candidates, const SessionOffer &offer)
{
    for (const Candidate<Way> &candidate : candidates) {
        if (candidate.offered(offer))
            return candidate.way;
    }
    // No candidate passed: the way has an empty id and empty makers, and calling an empty
    // std::function throws std::bad_function_call.
    return {};
}

template<typename Way>
QStringList SessionChooser::ids(const QList<Candidate<Way>> &candidates)
{
    QStringList all;
    for (const Candidate<Way> &candidate : candidates)
        all.append(candidate.way.id);
    return all;
}

SessionWays SessionChooser::choose(const SessionOffer &offer) const
{
    return {first(m_shortcuts, offer), first(m_typing, offer), first(m_clipboards, offer)};
}

QStringList SessionChooser::shortcutWayIds() const
{
    return ids(m_shortcuts);
}

QStringList SessionChooser::typingWayIds() const
{
    return ids(m_typing);
}

QStringList SessionChooser::clipboardWayIds() const
{
    return ids(m_clipboards);
}
