#pragma once

#include "Data/Stats.h"
#include "UI/Glass/GlassMotionHelpers.h"
#include "UI/Glass/GlassPanel.h"

#include <QColor>
#include <QWidget>

#include <optional>

class GlassBadge;
class ActivityDayDetail;
class QGridLayout;

// One day's tile of the activity map.
class ActivityCell : public QWidget
{
    Q_OBJECT

public:
    // Room on every side of the tile for its hover scale (1.06 of a tile
    // up to 50 wide needs 1.5).
    static constexpr int growRoom = 3;

    ActivityCell(DayBucket day, double intensity, bool isToday, QWidget *parent);

    // The tint for a day's words at its share of the busiest day.
    static QColor fill(int words, double intensity);
    const DayBucket &day() const { return m_day; }
    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }
    // The tile at rest, inside the room it grows into, and its scale now.
    QRectF tileRect() const;
    double scale() const { return m_scale.value(); }

Q_SIGNALS:
    void entered(const QDateTime &date);
    void left(const QDateTime &date);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    DayBucket m_day;
    double m_intensity;
    bool m_today;
    bool m_hovered = false;
    GlassSpring m_scale;
};

// The last five weeks, a tile per day tinted by its words, Monday first,
// with the day under the pointer described below.
class ActivityPanel : public GlassPanel
{
    Q_OBJECT

public:
    explicit ActivityPanel(QWidget *parent = nullptr);

    void setDays(QList<DayBucket> days);
    // The largest words of a day, never below 1 (nor for fewer than 2).
    static int maxWords(const QList<DayBucket> &days);
    static int activeDays(const QList<DayBucket> &days);
    // The column headings, first weekday first.
    static QStringList weekdaySymbols(const QLocale &locale, Qt::DayOfWeek firstWeekday);

    // Hover as the pointer gives it; a late leave of the previous tile
    // keeps the new day.
    void enter(const QDateTime &date);
    void leave(const QDateTime &date);
    std::optional<QDateTime> hovered() const { return m_hovered; }
    QList<ActivityCell *> cells() const { return m_cells; }
    GlassBadge *badge() const { return m_badge; }
    ActivityDayDetail *detail() const { return m_detail; }

private:
    void rebuildBadge();
    void showHover();

    QList<DayBucket> m_days;
    std::optional<QDateTime> m_hovered;
    QWidget *m_headerHolder;
    GlassBadge *m_badge = nullptr;
    QGridLayout *m_grid;
    QList<ActivityCell *> m_cells;
    ActivityDayDetail *m_detail;
};

// The line under the map: the hovered day's figures, or the hint.
class ActivityDayDetail : public QWidget
{
    Q_OBJECT

public:
    explicit ActivityDayDetail(QWidget *parent = nullptr);
    void setDay(const std::optional<DayBucket> &day);
    // The texts shown, in order.
    QStringList texts() const;
    // Too narrow for the hint on one line, the day's figures go below its date.
    bool isTwoLines() const { return m_twoLines; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int lineHeight = 18;
    static constexpr int lineSpacing = 4;
    static QString hintText();
    int oneLineWidth() const;
    void rebuild();

    std::optional<DayBucket> m_day;
    bool m_twoLines = false;
    QList<QWidget *> m_parts;
};
