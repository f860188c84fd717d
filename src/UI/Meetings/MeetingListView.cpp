/*
 * Shows meetings as a scrolling column of rows, with search hit lines under the headers. Row
 * positions are computed up front from line counts, while the row widgets are made on demand:
 * those in view at once, the rest in short timed slices. Replaced rows are retired and deleted by
 * the same timer. Clicks and arrow keys just emit signals; the highlight changes when the owner
 * calls setSelected or setContent. Slots and meetings share one index, so both lists must be
 * replaced together. Hit lines turn character ranges into UTF-16 offsets and paint their own
 * two-line text.
 */
#include "UI/Meetings/MeetingListView.h"

#include "Meetings/MeetingDateText.h"
#include "Meetings/MeetingTime.h"
#include "Support/Clock/LocalTimeZone.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace MeetingSnippetText {

// Matches count whole characters as a reader sees them, while Qt text layouts count UTF-16 units,
// so the two differ after an emoji or a combining accent. For "a", a two-unit emoji and "b", the
// boundaries are 0, 1, 3 and 4, and a match of 1 to 2 becomes 1 to 3.
QList<std::pair<qsizetype, qsizetype>> utf16Ranges(const MeetingSearchSnippet &snippet)
{
    // Offsets of every grapheme boundary: boundaries[i] starts character i.
    QList<qsizetype> boundaries{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, snippet.text);
    while (finder.toNextBoundary() >= 0)
        boundaries.append(finder.position());
    const qsizetype characters = boundaries.size() - 1;
    QList<std::pair<qsizetype, qsizetype>> ranges;
    for (const MeetingSearchSnippet::Range &range : snippet.matches) {
        // Ranges reaching past the text are clamped to it and empty ones are dropped. Clamping the
        // end from `start` upward also turns a reversed range into an empty one. With 5
        // characters, 3 to 9 becomes 3 to 5, and 7 to 9 vanishes.
        const qsizetype start = std::clamp<qsizetype>(range.start, 0, characters);
        const qsizetype end = std::clamp<qsizetype>(range.end, start, characters);
        if (end > start)
            ranges.append({boundaries[start], boundaries[end]});
    }
    return ranges;
}

namespace {

// The natural width of `text` set with `formats` on one line.
double formattedWidth(const QString &text, const QList<QTextLayout::FormatRange> &formats,
                      const QFont &font)
{
    QTextLayout layout(text, font);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Asking for as many columns as the text has units keeps it all on one line, so wrapping can't
    // limit the measured width.
    line.setNumColumns(int(text.size()));
    layout.endLayout();
    return line.naturalTextWidth();
}

} // namespace

// Returns the text from `from` onward, cut to fit `width` with an ellipsis, together with its
// formats. `from` is where the last visible line begins, so formats of the full text are clipped
// and rebased: with `from` 40, a range at 45 becomes one at 5.
std::pair<QString, QList<QTextLayout::FormatRange>>
cutLine(const QString &text, const QList<QTextLayout::FormatRange> &formats, qsizetype from,
        double width, const QFont &font)
{
    const QString ellipsis(QChar(0x2026));
    const auto shifted = [&](qsizetype length) {
        QList<QTextLayout::FormatRange> kept;
        for (const QTextLayout::FormatRange &range : formats) {
            const qsizetype start = std::max<qsizetype>(range.start, from);
            const qsizetype end = std::min<qsizetype>(range.start + range.length, from + length);
            if (end > start)
                kept.append({int(start - from), int(end - start), range.format});
        }
        // The ellipsis takes the look of the character before it.
        if (!kept.isEmpty() && kept.last().start + kept.last().length == length)
            kept.last().length += int(ellipsis.size());
        // Matched words come last in the list. When the piece ends in body text after a match,
        // nothing is extended, and the ellipsis takes the layout's base font and the painter's
        // pen, which paintEvent sets to the body's look.
        return kept;
    };
    // Trailing spaces go, so that the ellipsis sits directly after a word. The formats must be cut
    // with the trimmed size, not with `length`.
    const auto head = [&](qsizetype length) {
        QString kept = text.mid(from, length);
        while (!kept.isEmpty() && kept.back().isSpace())
            kept.chop(1);
        return kept;
    };
    // The longest start of the rest that fits with the ellipsis.
    qsizetype low = 0;
    qsizetype high = text.size() - from;
    while (low < high) {
        // Rounding up matters: with low 3 and high 4, rounding down would test 3 again and, if it
        // fits, never end. If nothing fits, low stays 0 and the result is the ellipsis alone.
        const qsizetype mid = (low + high + 1) / 2;
        const QString kept = head(mid);
        if (formattedWidth(kept + ellipsis, shifted(kept.size()), font) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    const QString kept = head(low);
    return {kept + ellipsis, shifted(kept.size())};
}

} // namespace MeetingSnippetText

MeetingSearchHitLineButton::MeetingSearchHitLineButton(MeetingSearchHitLine line, QWidget *parent)
    : QAbstractButton(parent)
    , m_line(std::move(line))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(lineHeight);
    const bool segment = std::holds_alternative<MeetingSearchHitLine::Segment>(m_line.source);
    setToolTip(segment ? tr("Pokaż w transkrypcie") : tr("Pokaż notatki"));
    setAccessibleName(plainText());
}

// Empty for a hit that is not a transcript segment; paintEvent then draws a note symbol in its
// place.
QString MeetingSearchHitLineButton::marker() const
{
    if (const auto *segment = std::get_if<MeetingSearchHitLine::Segment>(&m_line.source))
        return MeetingTime::clock(segment->start);
    return {};
}

QString MeetingSearchHitLineButton::plainText() const
{
    return m_line.label + QStringLiteral(": ") + m_line.snippet.text;
}

// Snippet ranges move past the label and the two characters of the separator. For a label of 4
// characters, 0 to 3 becomes 6 to 9. A different separator in plainText means changing this 2 and
// the ones in paintEvent.
QList<std::pair<qsizetype, qsizetype>> MeetingSearchHitLineButton::emphasized() const
{
    const qsizetype offset = m_line.label.size() + 2;
    QList<std::pair<qsizetype, qsizetype>> ranges;
    for (const auto &[start, end] : MeetingSnippetText::utf16Ranges(m_line.snippet))
        ranges.append({start + offset, end + offset});
    return ranges;
}

QSize MeetingSearchHitLineButton::sizeHint() const
{
    return {240, lineHeight};
}

void MeetingSearchHitLineButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, whiteAt(0.07));
    }
    double x = 6;
    const QString time = marker();
    if (!time.isEmpty()) {
        const QFont font = GlassFont::ui(11, QFont::Medium);
        painter.setFont(font);
        painter.setPen(GlassColor::textTertiary);
        const QFontMetricsF metrics(font);
        // The baseline uses the ascent of the size 12 font, not of the smaller time font, so the
        // time lines up with the first line of text.
        painter.drawText(QPointF(x, 2 + QFontMetricsF(GlassFont::ui(12, QFont::Normal)).ascent()),
                         time);
        x += metrics.horizontalAdvance(time) + 6;
    } else {
        GlassSymbols::paint(painter, QStringLiteral("note.text"), QRectF(x, 4, 10, 10), 10,
                            GlassColor::textTertiary);
        x += 16;
    }

    // Label, then the snippet, its matched words in the semibold face.
    const QString text = plainText();
    QList<QTextLayout::FormatRange> formats;
    QTextCharFormat label;
    label.setFont(GlassFont::ui(12, QFont::Medium));
    label.setForeground(GlassColor::textTertiary);
    formats.append({0, int(m_line.label.size() + 2), label});
    QTextCharFormat body;
    body.setFont(GlassFont::face(QStringLiteral("Inter-Regular"), 12));
    body.setForeground(GlassColor::textSecondary);
    formats.append({int(m_line.label.size() + 2), int(m_line.snippet.text.size()), body});
    QTextCharFormat strong;
    strong.setFont(GlassFont::ui(12, QFont::DemiBold));
    strong.setForeground(GlassColor::textPrimary);
    // Matches lie inside the body range and are added after it, so that their font and colour win
    // where the two overlap.
    for (const auto &[start, end] : emphasized())
        formats.append({int(start), int(end - start), strong});
    QTextLayout layout(text, GlassFont::face(QStringLiteral("Inter-Regular"), 12));
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Both lines wrap beside the marker, up to a 6 px right margin. In a 300 px button with the
    // note symbol, x is 22 and the text gets 272 px.
    const double width = this->width() - x - 6;
    layout.beginLayout();
    double y = 2;
    int lines = 0;
    QList<QTextLine> built;
    while (lines < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        built.append(line);
        ++lines;
    }
    // If one more line can be created, some text is left over. The probe must come before
    // endLayout, which closes the creation of lines; the extra line is never drawn.
    const bool cut = layout.createLine().isValid();
    layout.endLayout();
    painter.setPen(GlassColor::textSecondary);
    for (int i = 0; i < built.size(); ++i) {
        if (i == built.size() - 1 && cut) {
            // The last line ends in an ellipsis and keeps its matched words bold.
            const auto [shown, shownFormats] =
                MeetingSnippetText::cutLine(text, formats, built[i].textStart(), width,
                                            GlassFont::face(QStringLiteral("Inter-Regular"), 12));
            QTextLayout last(shown, GlassFont::face(QStringLiteral("Inter-Regular"), 12));
            last.setFormats(shownFormats);
            last.beginLayout();
            QTextLine line = last.createLine();
            // One pixel of slack keeps a small rounding difference from wrapping the last word out
            // of the single line that is drawn.
            line.setLineWidth(width + 1);
            line.setPosition(built[i].position());
            last.endLayout();
            last.draw(&painter, QPointF(x, 0));
        } else {
            built[i].draw(&painter, QPointF(x, 0));
        }
    }
}

void MeetingSearchHitLineButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void MeetingSearchHitLineButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

namespace {

// The clickable header of one row, its hit lines below, on the selection fill.
class MeetingRow : public QAbstractButton
{
public:
    MeetingRow(const MeetingRecord &meeting, std::optional<MeetingListView::Badge> badge,
               QWidget *parent)
        : QAbstractButton(parent)
        , m_badge(badge)
    {
        setAttribute(Qt::WA_Hover);
        setCheckable(false);
        setAccessibleName(meeting.title);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *header = new QWidget(this);
        // The header covers the top of the row, so mouse events pass through it and its labels to
        // the button itself.
        header->setAttribute(Qt::WA_TransparentForMouseEvents);
        header->setFixedHeight(MeetingListView::rowHeight);
        auto *lines = new QVBoxLayout(header);
        lines->setContentsMargins(12, 0, 12, 0);
        lines->setSpacing(4);
        auto *first = new QHBoxLayout;
        first->setSpacing(10);
        auto *title = new GlassLabel(meeting.title, GlassFont::ui(14, QFont::DemiBold),
                                     GlassColor::textPrimary, header);
        title->setSingleLine(Qt::ElideRight);
        first->addWidget(title, 1);
        // An absent badge also compares unequal to `recording`, so meetings without a badge show
        // their length too. It is left out while recording and for a duration of zero.
        if (badge != MeetingListView::Badge::recording && meeting.duration > 0) {
            auto *length =
                new GlassLabel(MeetingTime::clock(meeting.duration),
                               GlassFont::tabularDigits(GlassFont::ui(13, QFont::Medium)),
                               GlassColor::textSecondary, header);
            length->setSingleLine(Qt::ElideNone);
            first->addWidget(length);
        }
        lines->addLayout(first);
        auto *second = new QHBoxLayout;
        second->setSpacing(8);
        auto *meta = new GlassLabel(MeetingListView::metaText(meeting, QDateTime::currentDateTime(),
                                                              QLocale(), localTimeZone()),
                                    GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                                    GlassColor::textSecondary, header);
        meta->setSingleLine(Qt::ElideRight);
        second->addWidget(meta, 1);
        if (badge) {
            switch (*badge) {
            case MeetingListView::Badge::recording:
                second->addWidget(new GlassBadge(MeetingListView::tr("Nagrywam"),
                                                 QStringLiteral("record.circle"),
                                                 GlassBadge::Tone::danger, header));
                break;
            case MeetingListView::Badge::processing:
                second->addWidget(new GlassBadge(MeetingListView::tr("Przetwarzam"),
                                                 QStringLiteral("hourglass"),
                                                 GlassBadge::Tone::neutral, header));
                break;
            case MeetingListView::Badge::interrupted:
                second->addWidget(new GlassBadge(MeetingListView::tr("Przerwane"),
                                                 QStringLiteral("exclamationmark.triangle"),
                                                 GlassBadge::Tone::warning, header));
                break;
            }
        }
        lines->addLayout(second);
        column->addWidget(header);
        // The 2 px spacing and the 8 px bottom margin are counted again in rowHeightFor, so the
        // two places must change together.
        m_hits = new QVBoxLayout;
        m_hits->setContentsMargins(6, 0, 6, 8);
        m_hits->setSpacing(2);
        column->addLayout(m_hits);
    }
    void addHit(QWidget *hit) { m_hits->addWidget(hit); }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half pixel of inset centres the 1 px outline on whole pixels, so it is neither
        // clipped nor blurred at the row's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        if (m_selected) {
            painter.fillPath(path, withOpacity(GlassColor::accent, 0.26));
            painter.setPen(QPen(withOpacity(GlassColor::accent, 0.7), 1));
            painter.drawPath(path);
        } else if (underMouse()) {
            painter.fillPath(path, whiteAt(0.06));
        }
    }
    // Clicks count only in the header strip. Below it the hit line buttons take their own clicks,
    // and the gaps between them do nothing.
    bool hitButton(const QPoint &pos) const override
    {
        return pos.y() < MeetingListView::rowHeight;
    }

private:
    std::optional<MeetingListView::Badge> m_badge;
    QVBoxLayout *m_hits;
    bool m_selected = false;
};

} // namespace

// The recorder's phase is checked before the stored status, so a meeting being finished shows as
// processing whatever its record still says. The ids must match, so recording one meeting leaves
// the badges of the others alone. Other statuses give no badge.
std::optional<MeetingListView::Badge> MeetingListView::badge(const MeetingRecord &meeting,
                                                             const MeetingRecorder::Phase &phase)
{
    using Kind = MeetingRecorder::Phase::Kind;
    if (phase.kind == Kind::recording && phase.meetingID == meeting.id)
        return Badge::recording;
    if (phase.kind == Kind::finishing && phase.meetingID == meeting.id)
        return Badge::processing;
    if (meeting.status == MeetingStatus::processing)
        return Badge::processing;
    if (meeting.status == MeetingStatus::interrupted)
        return Badge::interrupted;
    return std::nullopt;
}

// The clock, locale and zone come from the caller. A missing or empty app name leaves the date
// alone, without the separating dot.
QString MeetingListView::metaText(const MeetingRecord &meeting, const QDateTime &now,
                                  const QLocale &locale, const QTimeZone &zone)
{
    QString text = MeetingDateText::shortText(meeting.createdAt, now, locale, zone);
    if (meeting.appName && !meeting.appName->isEmpty())
        text += QStringLiteral(" · ") + *meeting.appName;
    return text;
}

// Must agree with the layout in MeetingRow: 34 px for each hit line, 2 px between lines and 8 px
// below them. Three lines need 102 + 4 + 8 = 114 px more than a bare row.
int MeetingListView::rowHeightFor(int hitLines)
{
    if (hitLines <= 0)
        return rowHeight;
    return 34 * hitLines + 2 * (hitLines - 1) + rowHeight + 8;
}

// The height that shows the first `rows` rows without scrolling. It follows the sums in rebuild: 1
// px between rows and 12 px for the top and bottom margins, so two rows of 60 give 120 + 1 + 12 =
// 133. With no heights it keeps room for one bare row; asking for more rows than exist uses those
// there are.
int MeetingListView::collapsedHeight(const QList<int> &rowHeights, qsizetype rows)
{
    const QList<int> used = rowHeights.isEmpty()
                                ? QList<int>{rowHeight}
                                : rowHeights.first(std::min(rows, rowHeights.size()));
    int sum = 0;
    for (const int height : used)
        sum += height;
    return sum + int(used.size() - 1) + 12;
}

// With no selection, or one that is not in the list, either direction lands on the first meeting.
// Otherwise the step stops at the ends: from index 4 of 5 meetings, a step of 1 gives 4 again. An
// empty list hands the selection back unchanged.
std::optional<QUuid> MeetingListView::moved(const QList<MeetingRecord> &meetings,
                                            const std::optional<QUuid> &selected, int step)
{
    if (meetings.isEmpty())
        return selected;
    qsizetype at = -1;
    for (qsizetype i = 0; i < meetings.size(); ++i)
        if (selected && meetings[i].id == *selected)
            at = i;
    const qsizetype target = at < 0 ? 0 : std::clamp<qsizetype>(at + step, 0, meetings.size() - 1);
    return meetings[target].id;
}

namespace {

// What one slice of building or deleting rows may take of a frame; a row
// takes about a millisecond.
constexpr qint64 sliceNanoseconds = 3'000'000;
// Space kept around the rows on all four sides. collapsedHeight counts it twice in its literal 12.
constexpr int listMargin = 6;

} // namespace

MeetingListView::MeetingListView(QWidget *parent)
    : QScrollArea(parent)
    , m_rows(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // QScrollArea takes ownership of the widget and installs itself as its event filter, which is
    // how eventFilter below sees it resize.
    setWidget(m_rows);
    setAccessibleName(tr("Spotkania"));
    // Rows stand on the page's glass, not on a window fill.
    viewport()->setAutoFillBackground(false);
    // setWidget turns this property on, so it has to be cleared after that call.
    m_rows->setAutoFillBackground(false);
    m_slices.setSingleShot(true);
    // With a zero interval the timer fires once pending events are handled, so input and painting
    // get their turn between slices. Being single-shot, it runs again only when started anew.
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &MeetingListView::buildSlice);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &MeetingListView::buildInView);
}

// Replaces everything and rebuilds. `lineCounts` must already hold a meeting's number of hit
// lines, as it fixes the row's height; the lines themselves may be left out and supplied later
// through addLines.
void MeetingListView::setContent(const QList<MeetingRecord> &meetings,
                                 const QHash<QUuid, QList<MeetingSearchHitLine>> &hitLines,
                                 const QHash<QUuid, int> &lineCounts,
                                 const MeetingRecorder::Phase &phase,
                                 const std::optional<QUuid> &selected)
{
    m_meetings = meetings;
    m_hitLines = hitLines;
    m_lineCounts = lineCounts;
    m_phase = phase;
    m_selected = selected;
    rebuild();
}

// Rows not built yet are skipped, because build reads m_selected when their turn comes. The cast
// holds since build, which fills `slot.row`, puts nothing but a MeetingRow there.
void MeetingListView::setSelected(const std::optional<QUuid> &selected)
{
    m_selected = selected;
    for (qsizetype at = 0; at < m_slots.size(); ++at)
        if (QWidget *row = m_slots[at].row)
            static_cast<MeetingRow *>(row)->setSelected(selected == m_meetings[at].id);
}

// Positions every slot without making a widget, so the scroll range is right from the start
// however long the list is.
void MeetingListView::rebuild()
{
    // The old rows in view go at once; the others, out of view, are
    // deleted in slices (or hidden first if scrolled to meanwhile).
    for (const Slot &slot : std::as_const(m_slots)) {
        for (QWidget *widget : {slot.row, slot.separator})
            if (widget)
                m_retired.append(widget);
    }
    m_slots.clear();
    m_slotOf.clear();
    m_built = 0;
    int top = listMargin;
    for (qsizetype at = 0; at < m_meetings.size(); ++at) {
        if (at > 0)
            top += 1;
        // Heights come from the counts, not from the loaded lines, so lines that arrive later fit
        // into reserved space and move no row. With bare rows of 60 the tops would be 6, 67 and
        // 128.
        const int height = rowHeightFor(m_lineCounts.value(m_meetings[at].id));
        m_slots.append({top, height, nullptr, nullptr});
        m_slotOf.insert(m_meetings[at].id, at);
        top += height;
    }
    m_rows->setMinimumHeight(top + listMargin);
    // The visible rows are built before returning, so the view does not stand empty until the
    // first slice.
    buildInView();
    m_slices.start();
}

// Runs on scrolling, on a resize of m_rows and on a rebuild, and costs little for rows that exist.
// Positions are compared in the coordinates of m_rows, where the view starts at the scroll bar's
// value.
void MeetingListView::buildInView()
{
    const int from = verticalScrollBar()->value();
    const int to = from + viewport()->height();
    for (const QPointer<QWidget> &old : std::as_const(m_retired)) {
        if (old && old->isVisibleTo(m_rows) && old->geometry().bottom() >= from &&
            old->geometry().top() <= to)
            old->hide();
    }
    QList<QUuid> wanted;
    for (qsizetype at = 0; at < m_slots.size(); ++at) {
        const Slot &slot = m_slots[at];
        // Slots are ordered by their top, so the first one below the view ends the walk.
        if (slot.top > to)
            break;
        if (slot.top + slot.height < from)
            continue;
        build(at);
        const QUuid &id = m_meetings[at].id;
        // An id is asked for again on later calls until its lines arrive, so a receiver may see it
        // more than once.
        if (m_lineCounts.value(id) > 0 && !m_hitLines.contains(id))
            wanted.append(id);
    }
    // Emitted after the loop, because a receiver may call setContent directly, which replaces the
    // slots being walked.
    if (!wanted.isEmpty())
        Q_EMIT linesWanted(wanted);
}

// Lines for a meeting no longer listed are dropped, and so are repeats, which would add the
// buttons twice. A row not built yet gets its buttons when build reads m_hitLines. An empty list
// is stored too, which stops further requests for that meeting.
void MeetingListView::addLines(const QHash<QUuid, QList<MeetingSearchHitLine>> &lines)
{
    for (auto line = lines.cbegin(); line != lines.cend(); ++line) {
        const auto at = m_slotOf.constFind(line.key());
        if (at == m_slotOf.constEnd() || m_hitLines.contains(line.key()))
            continue;
        m_hitLines.insert(line.key(), line.value());
        if (QWidget *row = m_slots[*at].row)
            addLineButtons(row, line.key());
    }
}

// Starts from the first slot each time: built ones return at once, and gaps left by scrolling or
// arrow keys get filled. Old rows wait until the last new one exists, since they are hidden or out
// of view.
void MeetingListView::buildSlice()
{
    QElapsedTimer clock;
    clock.start();
    for (qsizetype at = 0; at < m_slots.size() && clock.nsecsElapsed() < sliceNanoseconds; ++at)
        build(at);
    if (!isComplete()) {
        m_slices.start();
        return;
    }
    retireSlice();
}

// The count matches the rows made, because build counts a slot once and rebuild resets it.
bool MeetingListView::isComplete() const
{
    return m_built == m_slots.size();
}

// Does nothing for a slot that already has its row, so the view, the slices and the arrow keys may
// all ask for the same one.
void MeetingListView::build(qsizetype at)
{
    Slot &slot = m_slots[at];
    if (slot.row)
        return;
    const MeetingRecord &meeting = m_meetings[at];
    if (at > 0) {
        slot.separator = new GlassRowSeparator(0, m_rows);
        slot.separator->show();
    }
    auto *row = new MeetingRow(meeting, badge(meeting, m_phase), m_rows);
    // The handler keeps its own copy of the id, as m_meetings can be replaced while this row still
    // exists.
    const QUuid id = meeting.id;
    connect(row, &QAbstractButton::clicked, this, [this, id] {
        // Focus goes to the list, so that the arrow keys work after a click.
        setFocus(Qt::MouseFocusReason);
        Q_EMIT selected(id);
    });
    addLineButtons(row, id);
    row->setSelected(m_selected == id);
    slot.row = row;
    ++m_built;
    place(slot);
    // A child added to a parent that is already visible stays hidden until shown. Placing it first
    // avoids a flash at the wrong spot.
    row->show();
}

void MeetingListView::addLineButtons(QWidget *row, const QUuid &id)
{
    auto *meetingRow = static_cast<MeetingRow *>(row);
    for (const MeetingSearchHitLine &line : m_hitLines.value(id)) {
        auto *hit = new MeetingSearchHitLineButton(line, meetingRow);
        connect(hit, &QAbstractButton::clicked, this, [this, id, line] {
            setFocus(Qt::MouseFocusReason);
            // The meeting is selected before the line is opened, so receivers hear of the meeting
            // first.
            Q_EMIT selected(id);
            Q_EMIT hitOpened(id, line);
        });
        meetingRow->addHit(hit);
        // A row shown before its lines shows them as they come.
        hit->show();
    }
}

// Needs a slot whose row is built. The separator lies in the 1 px gap that rebuild leaves: for a
// row at 67 it is drawn at 66. A very narrow list gives it a width of zero, not a negative one.
void MeetingListView::place(const Slot &slot) const
{
    const int width = m_rows->width() - 2 * listMargin;
    slot.row->setGeometry(listMargin, slot.top, width, slot.height);
    // The hairline above the row, inset as the rows' text.
    if (slot.separator)
        slot.separator->setGeometry(listMargin + 14, slot.top - 1, std::max(0, width - 28), 1);
}

// The entries are guarded pointers, null once their widget is gone, and deleting null does
// nothing. Leftover work restarts the timer, which comes back here through buildSlice.
void MeetingListView::retireSlice()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_retired.isEmpty() && clock.nsecsElapsed() < sliceNanoseconds)
        delete m_retired.takeLast().data();
    if (!m_retired.isEmpty())
        m_slices.start();
}

bool MeetingListView::eventFilter(QObject *watched, QEvent *event)
{
    // The base class goes first, so that the scroll bars fit the new size before buildInView reads
    // them. Built rows then take the new width, while their tops and heights stay.
    const bool handled = QScrollArea::eventFilter(watched, event);
    if (watched == m_rows && event->type() == QEvent::Resize) {
        for (const Slot &slot : std::as_const(m_slots))
            if (slot.row)
                place(slot);
        buildInView();
    }
    return handled;
}

void MeetingListView::paintEvent(QPaintEvent *)
{
    // A scroll area gets its paint events for the viewport, so the painter must open there. The
    // panel takes the viewport's size and stays put while the rows scroll over it.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const GlassEnvironment &environment = GlassEnvironment::of(this);
    const GlassLook look =
        GlassSurface::look({GlassSurfaceKind::panel, std::nullopt, false,
                            environment.reduceTransparency(), environment.windowTone()});
    const QRectF box = QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const GlassShape shape = GlassShape::roundedRectangle(28);
    GlassSurface::paintBackground(painter, box, shape, look);
    GlassSurface::paintRim(painter, box, shape, look.rim);
}

// Gives the rows in list order, leaving out those not built yet; the set is full once isComplete
// returns true.
QList<QAbstractButton *> MeetingListView::rowButtons() const
{
    QList<QAbstractButton *> rows;
    for (const Slot &slot : m_slots)
        if (slot.row)
            rows.append(static_cast<QAbstractButton *>(slot.row));
    return rows;
}

QList<MeetingSearchHitLineButton *> MeetingListView::hitButtons() const
{
    return m_rows->findChildren<MeetingSearchHitLineButton *>();
}

void MeetingListView::keyPressEvent(QKeyEvent *event)
{
    // Up and Down move the selection while there are meetings; other keys keep the scroll area's
    // own handling.
    const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    if (step == 0 || m_meetings.isEmpty()) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    const std::optional<QUuid> target = moved(m_meetings, m_selected, step);
    if (!target)
        return;
    // At either end of the list the same id is emitted again. The slot is looked up after the
    // signal, because a receiver may call setContent and so rebuild the slots.
    Q_EMIT selected(*target);
    if (const auto at = m_slotOf.find(*target); at != m_slotOf.end()) {
        // The target may not be built yet, but its slot already has its final position. Passing
        // the middle with half the height as margin brings the whole row into view: top 67 and
        // height 60 give 97 with a margin of 30, so 67 to 127.
        build(*at);
        const Slot &slot = m_slots[*at];
        ensureVisible(0, slot.top + slot.height / 2, 0, slot.height / 2);
    }
}
