/*
 * Shows recent days as a grid of tiles tinted by their words, and describes the hovered day on a
 * line below. Data comes in through setDays(), which replaces the tiles and refreshes the badge
 * and the hover. A tile does not decide its own highlight: it reports the pointer through entered
 * and left, the panel keeps the date in m_hovered, and showHover() passes that one state to the
 * tiles and the detail line. As hover is kept as a date and not as a tile, it outlives the tiles.
 */
#include "UI/Main/Dashboard/ActivityPanel.h"

#include "App/Base/AppLanguage.h"
#include "Meetings/MeetingDateText.h"
#include "Support/Clock/LocalTimeZone.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/Dashboard/DashboardView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The catalogue's "ActivityPanel" texts.
struct ActivityPanelTexts
{
    Q_DECLARE_TR_FUNCTIONS(ActivityPanel)
};

QString tooltipOf(const DayBucket &day)
{
    const QString date = MeetingDateText::bySkeleton(day.date, QStringLiteral("dMMM"),
                                                     AppLocale::current(), localTimeZone());
    return ActivityPanelTexts::tr("%1, słowa: %2").arg(date).arg(day.words);
}

} // namespace

// MARK: cell

ActivityCell::ActivityCell(DayBucket day, double intensity, bool isToday, QWidget *parent)
    : QWidget(parent)
    , m_day(std::move(day))
    , m_intensity(intensity)
    , m_today(isToday)
    , m_scale(this, 1, {0.2, 0.8})
{
    // The tile is 32 high; the cell keeps room around it to grow by 6 %.
    setFixedHeight(32 + 2 * growRoom);
    setMinimumWidth(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(tooltipOf(m_day));
    setAccessibleName(toolTip());
    connect(&m_scale, &GlassSpring::changed, this, qOverload<>(&QWidget::update));
}

// The tint steps through three colours, each with its own opacity ramp. With a busiest day of 1000
// words, 250 words give white at 0.12 + 0.6 * 0.25 = 0.27, 500 give fog at 0.70 and 1000 give
// glacier at 0.95. A day without words gets a faint tile whatever its intensity.
QColor ActivityCell::fill(int words, double intensity)
{
    if (words < 1)
        return whiteAt(0.07);
    if (intensity < 0.3)
        return whiteAt(0.12 + 0.6 * intensity);
    if (intensity < 0.6)
        return withOpacity(PevrinColor::fog, 0.45 + 0.5 * intensity);
    return withOpacity(PevrinColor::glacier, std::min(0.95, 0.55 + 0.4 * intensity));
}

void ActivityCell::setHovered(bool hovered)
{
    // showHover() calls this for every tile on each change; only those whose state differs get a
    // new target and a repaint.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_scale.setTarget(hovered ? 1.06 : 1);
    update();
}

QRectF ActivityCell::tileRect() const
{
    return QRectF(rect()).adjusted(growRoom, growRoom, -growRoom, -growRoom);
}

void ActivityCell::enterEvent(QEnterEvent *event)
{
    Q_EMIT entered(m_day.date);
    QWidget::enterEvent(event);
}

void ActivityCell::leaveEvent(QEvent *event)
{
    Q_EMIT left(m_day.date);
    QWidget::leaveEvent(event);
}

void ActivityCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = tileRect();
    // Half of the growth goes to each side, so the tile stays centred: at 1.06 a tile 32 high
    // gains 0.96 above and below.
    const double grow = (m_scale.value() - 1) / 2;
    const QRectF box = tile.adjusted(-tile.width() * grow, -tile.height() * grow,
                                     tile.width() * grow, tile.height() * grow);
    const GlassShape shape = GlassShape::roundedRectangle(8);
    painter.fillPath(shape.path(box), fill(m_day.words, m_intensity));
    if (m_today || m_hovered) {
        const double width = m_hovered ? 2 : 1.5;
        painter.setPen(QPen(whiteAt(m_hovered ? 1 : 0.85), width));
        // A stroke is centred on its path, so the path is inset by half the pen width to keep the
        // outline within the tile.
        painter.drawPath(shape.path(box.adjusted(width / 2, width / 2, -width / 2, -width / 2)));
    }
    painter.setPen(whiteAt(0.82));
    painter.setFont(GlassFont::face(QStringLiteral("Inter-Medium"), 10));
    const QDate date = m_day.date.toLocalTime().date();
    painter.drawText(box.adjusted(5, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     QString::number(date.day()));
}

// MARK: detail

ActivityDayDetail::ActivityDayDetail(QWidget *parent)
    : QWidget(parent)
{
    auto *lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(lineSpacing);
    setDay(std::nullopt);
}

int ActivityDayDetail::oneLineWidth() const
{
    // The hint, the longest the line shows, decides for every day: the
    // panel keeps one height while the pointer moves over the days.
    const GlassLabel hint(hintText(), GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                          GlassColor::textTertiary);
    return hint.sizeHint().width();
}

QString ActivityDayDetail::hintText()
{
    return tr("Najedź na dzień, żeby zobaczyć, ile tego dnia podyktowano.");
}

void ActivityDayDetail::setDay(const std::optional<DayBucket> &day)
{
    m_day = day;
    rebuild();
}

void ActivityDayDetail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Labels are remade only when the width crosses the limit. rebuild() fixes the height, which
    // can bring another resize; by then m_twoLines agrees with the width and the sequence ends.
    if ((width() < oneLineWidth()) != m_twoLines)
        rebuild();
}

void ActivityDayDetail::rebuild()
{
    // The labels belong to this widget and not to the rows, so they are deleted on their own; the
    // loop below then removes the rows with their nested layouts.
    qDeleteAll(m_parts);
    m_parts.clear();
    auto *lines = static_cast<QVBoxLayout *>(layout());
    while (QLayoutItem *item = lines->takeAt(0))
        delete item;
    m_twoLines = width() > 0 && width() < oneLineWidth();
    // One line is 18 high, two are 2 * 18 + 4 = 40. Only the width decides, not whether a day is
    // shown.
    setFixedHeight(m_twoLines ? 2 * lineHeight + lineSpacing : lineHeight);
    auto *first = new QHBoxLayout;
    first->setSpacing(14);
    lines->addLayout(first);
    // On one line both names point at the same row, so the figures land after the date and its
    // stretch; on two lines they get their own row.
    QHBoxLayout *second = first;
    if (m_twoLines) {
        second = new QHBoxLayout;
        second->setSpacing(14);
        lines->addLayout(second);
    }
    // Records each label in m_parts, from which rebuild() deletes and texts() reads, so the order
    // of calls is the order of the texts.
    const auto add = [&](const QString &text, const QString &face, const QColor &color,
                         bool figures = false) {
        const QFont font = GlassFont::face(face, 12);
        auto *label =
            new GlassLabel(text, figures ? GlassFont::tabularDigits(font) : font, color, this);
        label->setSingleLine(Qt::ElideRight);
        m_parts.append(label);
        return label;
    };
    if (!m_day) {
        GlassLabel *hint =
            add(hintText(), QStringLiteral("Inter-Regular"), GlassColor::textTertiary);
        if (m_twoLines)
            hint->setWrapping(2);
        first->addWidget(hint, 1);
        return;
    }
    first->addWidget(add(MeetingDateText::bySkeleton(m_day->date, QStringLiteral("EEEEdMMMM"),
                                                     AppLocale::current(), localTimeZone()),
                         QStringLiteral("Inter-SemiBold"), GlassColor::textPrimary));
    first->addStretch(1);
    const auto figure = [&](const QString &caption, const QString &value) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(4);
        pair->addWidget(add(caption, QStringLiteral("Inter-Medium"), GlassColor::textTertiary));
        pair->addWidget(add(value, QStringLiteral("Inter-Medium"), GlassColor::textPrimary, true));
        second->addLayout(pair);
    };
    figure(tr("Słowa"), DashboardView::integer(m_day->words));
    figure(tr("Sesje"), DashboardView::integer(m_day->sessions));
    // recordedTime() takes seconds: 90 minutes become 5400 and read as "1 godz. 30 min".
    figure(tr("Nagrania"), DashboardView::recordedTime(m_day->minutes * 60));
    if (m_twoLines)
        second->addStretch(1);
}

QStringList ActivityDayDetail::texts() const
{
    QStringList list;
    // The cast holds because m_parts is filled only by rebuild(), and only with GlassLabel. A day
    // gives its date, then caption and value of each figure.
    for (QWidget *part : m_parts)
        list.append(static_cast<GlassLabel *>(part)->text());
    return list;
}

// MARK: panel

ActivityPanel::ActivityPanel(QWidget *parent)
    : GlassPanel({18, 28, std::nullopt, Qt::AlignLeft, 10}, parent)
    , m_headerHolder(new QWidget(this))
    , m_grid(new QGridLayout)
    , m_detail(new ActivityDayDetail(this))
{
    auto *holder = new QVBoxLayout(m_headerHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    addRow(m_headerHolder);
    // The cells hold the 6 pt between tiles as room to grow into.
    m_grid->setHorizontalSpacing(6 - 2 * ActivityCell::growRoom);
    m_grid->setVerticalSpacing(6 - 2 * ActivityCell::growRoom);
    m_grid->setContentsMargins(0, 0, 0, 0);
    const QStringList headings = weekdaySymbols(AppLocale::current(), Qt::Monday);
    for (int column = 0; column < 7; ++column) {
        auto *heading =
            new GlassLabel(headings[column], GlassFont::face(QStringLiteral("Inter-Medium"), 11),
                           GlassColor::textTertiary, this);
        heading->setAlignment(Qt::AlignHCenter);
        heading->setContentsMargins(0, 0, 0, ActivityCell::growRoom);
        m_grid->addWidget(heading, 0, column);
        m_grid->setColumnStretch(column, 1);
        m_grid->setColumnMinimumWidth(column, 10);
    }
    auto *gridHolder = new QWidget(this);
    gridHolder->setLayout(m_grid);
    addRow(gridHolder);
    addRow(m_detail);
    rebuildBadge();
}

// setDays() divides by the result, so it must not be zero; an empty list or days without words
// give 1.
int ActivityPanel::maxWords(const QList<DayBucket> &days)
{
    int largest = 0;
    for (const DayBucket &day : days)
        largest = std::max(largest, day.words);
    return largest < 2 ? 1 : largest;
}

// Counts by sessions, so a day with a session but no words is active here although its tile has
// the empty tint.
int ActivityPanel::activeDays(const QList<DayBucket> &days)
{
    return int(std::count_if(days.cbegin(), days.cend(),
                             [](const DayBucket &day) { return day.sessions >= 1; }));
}

QStringList ActivityPanel::weekdaySymbols(const QLocale &locale, Qt::DayOfWeek firstWeekday)
{
    QStringList sundayFirst;
    if (locale.language() == QLocale::Polish) {
        sundayFirst = {QStringLiteral("Nd"), QStringLiteral("Pn"), QStringLiteral("Wt"),
                       QStringLiteral("Śr"), QStringLiteral("Cz"), QStringLiteral("Pt"),
                       QStringLiteral("So")};
    } else {
        for (int day : {7, 1, 2, 3, 4, 5, 6})
            sundayFirst.append(locale.standaloneDayName(day, QLocale::ShortFormat).left(2));
    }
    // Qt counts Monday as 1 and Sunday as 7, so the remainder is the index in a list that starts
    // with Sunday. Monday gives 1: "Pn" to "So" come first and "Nd" is appended.
    const int start = int(firstWeekday) % 7;
    return sundayFirst.mid(start) + sundayFirst.mid(0, start);
}

// Expects consecutive days, oldest first. The last is taken as today, and a tile's place comes
// from its index alone, so the list must begin on a Monday to match the headings. Row 0 holds
// those; index 9 goes to row 1 + 9 / 7 = 2 and column 9 % 7 = 2, under Wednesday.
void ActivityPanel::setDays(QList<DayBucket> days)
{
    m_days = std::move(days);
    qDeleteAll(m_cells);
    m_cells.clear();
    const double largest = maxWords(m_days);
    const QDateTime today = m_days.isEmpty() ? QDateTime() : m_days.last().date;
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        auto *cell = new ActivityCell(m_days[i], double(m_days[i].words) / largest,
                                      m_days[i].date == today, this);
        m_grid->addWidget(cell, 1 + int(i / 7), int(i % 7));
        connect(cell, &ActivityCell::entered, this, &ActivityPanel::enter);
        connect(cell, &ActivityCell::left, this, &ActivityPanel::leave);
        m_cells.append(cell);
    }
    rebuildBadge();
    // New tiles start unhovered; this applies the kept date to them and updates the detail line,
    // whose figures may have changed for the same day.
    showHover();
}

void ActivityPanel::rebuildBadge()
{
    QLayout *holder = m_headerHolder->layout();
    while (QLayoutItem *item = holder->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_badge = new GlassBadge(tr("%1 z %2 dni").arg(activeDays(m_days)).arg(m_days.size()),
                             std::nullopt, GlassBadge::Tone::neutral);
    holder->addWidget(new GlassSectionHeader(tr("Aktywność"), QStringLiteral("calendar"), m_badge,
                                             m_headerHolder));
}

void ActivityPanel::enter(const QDateTime &date)
{
    m_hovered = date;
    showHover();
}

void ActivityPanel::leave(const QDateTime &date)
{
    if (m_hovered == date) {
        m_hovered.reset();
        showHover();
    }
}

void ActivityPanel::showHover()
{
    std::optional<DayBucket> shown;
    for (ActivityCell *cell : std::as_const(m_cells)) {
        const bool hovered = m_hovered == cell->day().date;
        cell->setHovered(hovered);
        // If two tiles carried the same date, both would be highlighted and the first described.
        // Without a match the detail line returns to the hint.
        if (hovered && !shown)
            shown = cell->day();
    }
    m_detail->setDay(shown);
}
