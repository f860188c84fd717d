#pragma once

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QUuid>

#include <optional>
#include <utility>

// The history list's selection, cursor and one expanded entry, over the
// ids of the loaded entries in display order. Ids that are not loaded are
// treated as absent wherever a position is needed; nothing here prunes them.
// Ctrl stands where other desktops use Command.
class HistorySelection
{
public:
    void setRows(QList<QUuid> rows) { m_rows = std::move(rows); }
    const QList<QUuid> &rows() const { return m_rows; }

    const QSet<QUuid> &selected() const { return m_selected; }
    void setSelected(QSet<QUuid> ids) { m_selected = std::move(ids); }
    std::optional<QUuid> anchor() const { return m_anchor; }
    std::optional<QUuid> shiftOrigin() const { return m_shiftOrigin; }
    std::optional<QUuid> expanded() const { return m_expanded; }
    void setExpanded(std::optional<QUuid> id) { m_expanded = id; }

    // A click on an entry's summary with the modifiers held and the
    // click's place in a multiple click (1 for a single click).
    void click(const QUuid &id, Qt::KeyboardModifiers modifiers, int clickCount);
    // The selection circle.
    void toggleSelection(const QUuid &id);
    void toggleExpanded(const QUuid &id);
    // Up (-1) or Down (+1), growing a range with Shift; the entry to bring
    // into view, nothing without rows.
    std::optional<QUuid> move(int step, bool extending);
    // Return, Escape, Ctrl+A: false when the key is not ours to take.
    bool toggleSingleExpanded();
    bool clearIfAny();
    void selectAll();
    // A click on the empty space between the panels.
    void clear() { m_selected.clear(); }
    // After a delete: the ids go from the selection and the expansion.
    void forget(const QList<QUuid> &ids);

    std::optional<std::pair<int, int>> indexRange(const QUuid &from, const QUuid &to) const;

private:
    std::optional<QUuid> anchorForExtension();
    void selectRange(std::pair<int, int> range);

    QList<QUuid> m_rows;
    QSet<QUuid> m_selected;
    std::optional<QUuid> m_anchor;
    std::optional<QUuid> m_shiftOrigin;
    std::optional<QUuid> m_expanded;
};

// Counts a press as the first, second, ... click of a multiple click: the
// next one within the desktop's double-click interval and its drag distance.
class ClickCounter
{
public:
    ClickCounter(int intervalMs, int dragDistance)
        : m_intervalMs(intervalMs)
        , m_dragDistance(dragDistance)
    {}
    // From the application's style hints.
    static ClickCounter fromStyleHints();

    int press(qint64 timestampMs, const QPoint &globalPosition);

private:
    int m_intervalMs;
    int m_dragDistance;
    int m_count = 0;
    qint64 m_last = 0;
    QPoint m_position;
};
