/*
 * Turns clicks and key steps over a list of row ids into a selected set, an anchor and at most one
 * expanded id, and counts presses into multiple clicks. Clicks, toggles and steps share the
 * anchor, while Shift steps also keep a separate fixed origin. Ranges are resolved by position in
 * m_rows, so both ends must be present there.
 */
#include "UI/Main/History/HistorySelection.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>

void HistorySelection::click(const QUuid &id, Qt::KeyboardModifiers modifiers, int clickCount)
{
    m_shiftOrigin.reset();
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    if (clickCount >= 2 && !shift && !control) {
        m_selected = {id};
        m_anchor = id;
        toggleExpanded(id);
        return;
    }
    if (control) {
        if (!m_selected.remove(id))
            m_selected.insert(id);
        m_anchor = id;
        return;
    }
    // A Shift click leaves the anchor in place, so further Shift clicks pivot on the same row. If
    // either end is not in the rows, it falls through to a plain single selection.
    if (shift && m_anchor) {
        if (const auto range = indexRange(*m_anchor, id)) {
            selectRange(*range);
            return;
        }
    }
    m_selected = {id};
    m_anchor = id;
}

void HistorySelection::toggleSelection(const QUuid &id)
{
    m_shiftOrigin.reset();
    if (!m_selected.remove(id))
        m_selected.insert(id);
    m_anchor = id;
}

void HistorySelection::toggleExpanded(const QUuid &id)
{
    if (m_expanded == id)
        m_expanded.reset();
    else
        m_expanded = id;
}

std::optional<QUuid> HistorySelection::move(int step, bool extending)
{
    if (m_rows.isEmpty())
        return std::nullopt;
    const int n = int(m_rows.size());
    const int at = m_anchor ? int(m_rows.indexOf(*m_anchor)) : -1;
    // With 5 rows and the anchor at 4, a step of +1 stays at 4. Without a usable anchor, -1 starts
    // at the last row and +1 at the first.
    const int target = at >= 0 ? std::clamp(at + step, 0, n - 1) : (step < 1 ? n - 1 : 0);
    const QUuid id = m_rows.at(target);
    bool ranged = false;
    if (extending) {
        // The origin must be pinned before the anchor moves below. From row 2, two extending steps
        // down select 2–3, then 2–4, and a step back up shrinks to 2–3.
        if (const auto origin = anchorForExtension()) {
            if (const auto range = indexRange(*origin, id)) {
                selectRange(*range);
                ranged = true;
            }
        }
    }
    if (!ranged) {
        m_selected = {id};
        m_shiftOrigin.reset();
    }
    m_anchor = id;
    return id;
}

bool HistorySelection::toggleSingleExpanded()
{
    if (m_selected.size() != 1)
        return false;
    toggleExpanded(*m_selected.cbegin());
    return true;
}

bool HistorySelection::clearIfAny()
{
    if (m_selected.isEmpty())
        return false;
    m_selected.clear();
    return true;
}

void HistorySelection::selectAll()
{
    m_selected = QSet<QUuid>(m_rows.cbegin(), m_rows.cend());
}

void HistorySelection::forget(const QList<QUuid> &ids)
{
    for (const QUuid &id : ids)
        m_selected.remove(id);
    if (m_expanded && ids.contains(*m_expanded))
        m_expanded.reset();
}

std::optional<std::pair<int, int>> HistorySelection::indexRange(const QUuid &from,
                                                                const QUuid &to) const
{
    const int i = int(m_rows.indexOf(from));
    const int j = int(m_rows.indexOf(to));
    if (i < 0 || j < 0)
        return std::nullopt;
    return std::pair{std::min(i, j), std::max(i, j)};
}

std::optional<QUuid> HistorySelection::anchorForExtension()
{
    if (!m_shiftOrigin)
        m_shiftOrigin = m_anchor;
    return m_shiftOrigin;
}

void HistorySelection::selectRange(std::pair<int, int> range)
{
    m_selected.clear();
    for (int i = range.first; i <= range.second; ++i)
        m_selected.insert(m_rows.at(i));
}

ClickCounter ClickCounter::fromStyleHints()
{
    const QStyleHints *hints = QGuiApplication::styleHints();
    return {hints->mouseDoubleClickInterval(), hints->startDragDistance()};
}

int ClickCounter::press(qint64 timestampMs, const QPoint &globalPosition)
{
    // Each press is compared with the previous one, not the first; a gap equal to the interval
    // still counts.
    const bool continues = m_count > 0 && timestampMs - m_last <= m_intervalMs &&
                           (globalPosition - m_position).manhattanLength() <= m_dragDistance;
    m_count = continues ? m_count + 1 : 1;
    m_last = timestampMs;
    m_position = globalPosition;
    return m_count;
}
