/*
 * Shows a transcript as one tall column but builds widgets just for the rows near the visible
 * part. setInputs() turns the meeting into items and drops all cached layouts; layoutRows() gives
 * each row a position, using measured text heights where known and estimates elsewhere.
 * placeRows() measures and builds the lines around the view and deletes the rest, while
 * measureMore() measures the remaining lines in short slices from the event loop. Gaps and the
 * highlight are painted directly on the view. Const methods fill the layout caches too, so m_rows
 * belongs to the width last asked for.
 */
#include "UI/Meetings/MeetingTranscriptView.h"

#include "Meetings/MeetingLabel.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Meetings/MeetingSpeakerChip.h"
#include "UI/Meetings/MeetingStampButton.h"
#include "UI/Meetings/MeetingViewKit.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>

namespace {

// The same height that MeetingSpeakerChip gives in its sizeHint(). layoutRows() reserves this
// much, while TranscriptRow::place() goes by the chip's real hint; if the two differ, the text
// gets too little or too much room.
constexpr int chipHeight = 20;
constexpr int chipGap = 6;
constexpr int gapRowHeight = 18;

QFont textFont(bool italic)
{
    QFont font = GlassFont::ui(14, QFont::Normal);
    font.setItalic(italic);
    return font;
}

QString partialID(MeetingTrack track)
{
    return track == MeetingTrack::me ? QStringLiteral("partial-me")
                                     : QStringLiteral("partial-them");
}

// An item holds either a line or a double, the time of a gap in the recording; null here means a
// gap.
const MeetingTranscriptLines::Line *lineOf(const MeetingTranscriptLines::Item &item)
{
    return std::get_if<MeetingTranscriptLines::Line>(&item.value);
}

// A line's row: the stamp column, then the speaker chip over the text,
// placed by hand at the height the view measured. A box layout would ask the
// selectable text for its hints first, laying it out at widths of its own
// before the one paint that needs it.
class TranscriptRow : public QWidget
{
public:
    TranscriptRow(int stampWidth, int spacing, QWidget *stamp, QWidget *chip, QLabel *text,
                  QWidget *parent)
        : QWidget(parent)
        , m_stampWidth(stampWidth)
        , m_spacing(spacing)
        , m_stamp(stamp)
        , m_chip(chip)
        , m_text(text)
    {
        // The parts become children of the row, so deleting the row deletes them too.
        for (QWidget *part : {stamp, chip, static_cast<QWidget *>(text)})
            part->setParent(this);
    }

protected:
    bool event(QEvent *event) override
    {
        // A part's hint changed (the chip became its name editor).
        if (event->type() == QEvent::LayoutRequest)
            place();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    // The hint, raised to the widget's minimum, then limited by its maximum and by the room. A
    // stamp has a fixed width, so a hint of 43 px becomes 50 in a 50 px column.
    static QSize hinted(const QWidget *widget, const QSize &room)
    {
        return widget->sizeHint()
            .expandedTo(widget->minimumSize())
            .boundedTo(widget->maximumSize())
            .boundedTo(room);
    }

    void place()
    {
        const int x = m_stampWidth + m_spacing;
        const QSize column(std::max(0, width() - x), height());
        m_stamp->setGeometry(QRect(QPoint(0, 0), hinted(m_stamp, QSize(m_stampWidth, height()))));
        const QSize chip = hinted(m_chip, column);
        m_chip->setGeometry(x, 0, chip.width(), chip.height());
        // A row 60 px high with a 20 px chip starts its text at 26 and leaves it 34, which is the
        // text height that layoutRows() counted in.
        const int top = chip.height() + chipGap;
        m_text->setGeometry(x, top, column.width(), std::max(0, height() - top));
    }

    int m_stampWidth;
    int m_spacing;
    QWidget *m_stamp;
    QWidget *m_chip;
    QLabel *m_text;
};

} // namespace

MeetingTranscriptView::MeetingTranscriptView(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_light(new SpringValue(0, kitSpring, this))
    , m_fade(new SpringValue(0, kitSpring, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_light, &SpringValue::changed, this, qOverload<>(&QWidget::update));
    connect(m_fade, &SpringValue::changed, this, qOverload<>(&QWidget::update));
    setInputs(std::move(inputs));
}

MeetingTranscriptView::~MeetingTranscriptView() = default;

void MeetingTranscriptView::setInputs(Inputs inputs)
{
    const std::optional<QUuid> highlight = inputs.highlightedSegmentID;
    m_inputs = std::move(inputs);
    // The highlight is held back while the rows are replaced and then looked up in the new items.
    // If it falls on the line that is already lit, setHighlightedSegmentID() returns early and the
    // light stays as it is instead of starting again.
    m_inputs.highlightedSegmentID = std::nullopt;
    m_items = MeetingTranscriptLines::items(m_inputs.segments, m_inputs.meeting.interruptions);
    // Comes before rebuild(), because the width left for the text, and so every row height,
    // depends on it.
    m_stampWidth = stampWidth(m_items, m_inputs.meeting.duration);
    rebuild();
    setHighlightedSegmentID(highlight);
}

// The fixed order, me before them, is also the order of the partial rows at the end of the column.
QList<MeetingTrack> MeetingTranscriptView::partialTracks() const
{
    QList<MeetingTrack> tracks;
    for (const MeetingTrack track : {MeetingTrack::me, MeetingTrack::them}) {
        if (!m_inputs.partials.value(track).isEmpty())
            tracks.append(track);
    }
    return tracks;
}

// One width for the whole column, chosen by the latest time that can appear in it. A duration of
// 540 with a line starting at 610 gives 60, because the clock then needs two digits for the
// minutes; from 3600 on there is an hour as well.
int MeetingTranscriptView::stampWidth(const QList<MeetingTranscriptLines::Item> &items,
                                      double duration)
{
    double longest = duration;
    for (const MeetingTranscriptLines::Item &item : items) {
        if (const auto *line = lineOf(item))
            longest = std::max(longest, line->start);
        else
            longest = std::max(longest, std::get<double>(item.value));
    }
    if (longest >= 3600)
        return 76;
    return longest >= 600 ? 60 : 50;
}

std::optional<QString> MeetingTranscriptView::caption() const
{
    if (!m_items.isEmpty() || !partialTracks().isEmpty())
        return std::nullopt;
    return m_inputs.isLive ? tr("Słucham. Transkrypt pojawi się po pierwszej wypowiedzi.")
                           : tr("To spotkanie nie ma transkryptu.");
}

// The rows that exist depend on what the viewport shows, so both its scrolling and its resizing
// lead to placeRows(). The call itself places nothing.
void MeetingTranscriptView::followScrolling(QAbstractScrollArea *area)
{
    if (m_area)
        m_area->viewport()->removeEventFilter(this);
    m_area = area;
    if (!area)
        return;
    area->viewport()->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MeetingTranscriptView::placeRows);
}

bool MeetingTranscriptView::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the area may be half destroyed when its viewport
    // sends its last events.
    if (event->type() == QEvent::Resize && m_area && watched == m_area->viewport())
        placeRows();
    return QWidget::eventFilter(watched, event);
}

void MeetingTranscriptView::rebuild()
{
    // The built rows hold text and callbacks made from the old inputs, so none is reused.
    qDeleteAll(m_built);
    m_built.clear();
    // No real width equals -1, so the next layoutRows() cannot return early with the old rows. All
    // three caches depend on the items and have to be dropped together.
    m_laidOutWidth = -1;
    m_laidOut.clear();
    m_measured.clear();
    const std::optional<QString> text = caption();
    if (text) {
        if (!m_caption)
            m_caption = new ToolCaption(*text, this);
        m_caption->setText(*text);
        m_caption->show();
    } else if (m_caption) {
        m_caption->hide();
    }
    updateGeometry();
    placeRows();
    update();
}

// Breaks the text into lines of the given width and adds up their heights, without creating a
// label. Font and wrapping must match the label that makeLineRow() or makePartialRow() builds, or
// the text will not fit its row.
int MeetingTranscriptView::textHeight(const QString &text, int width, bool italic) const
{
    QTextLayout layout(text, textFont(italic));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1, width));
        height += line.height();
    }
    layout.endLayout();
    return qCeil(height);
}

// The width TranscriptRow::place() leaves for the text, with a floor of 40 px so that a very
// narrow view still gives usable line breaks.
int MeetingTranscriptView::textWidthAt(int width) const
{
    return std::max(40, width - m_stampWidth - columnSpacing);
}

int MeetingTranscriptView::estimatedTextHeight(const QString &text, int width) const
{
    const QFontMetricsF metrics(textFont(false));
    const double lines = std::max(
        1.0, std::ceil(double(text.size()) * metrics.averageCharWidth() / std::max(1, width)));
    return qCeil(lines * metrics.height());
}

// Fills m_rows and m_totalHeight for a width. Three cases: the width is the current one, its
// layout is still in the cache, or all rows are stacked anew. Any code that reads m_rows should
// call this first with its own width, since a heightForWidth() in between may have switched them
// to another.
void MeetingTranscriptView::layoutRows(int width) const
{
    if (width == m_laidOutWidth)
        return;
    m_laidOutWidth = width;
    if (const auto known = m_laidOut.constFind(width); known != m_laidOut.cend()) {
        m_rows = known->rows;
        m_totalHeight = known->totalHeight;
        return;
    }
    m_rows.clear();
    const int textWidth = textWidthAt(width);
    const QList<int> measured = m_measured.value(textWidth);
    // One estimate per character count: the font's metrics are asked once.
    QHash<qsizetype, int> estimates;
    const auto heightOf = [&](int i, const QString &text) {
        // Minus one marks a line not yet measured; the size check covers a width for which nothing
        // has been measured.
        if (i < measured.size() && measured[i] >= 0)
            return measured[i];
        auto estimate = estimates.find(text.size());
        if (estimate == estimates.end())
            estimate = estimates.insert(text.size(), estimatedTextHeight(text, textWidth));
        return *estimate;
    };
    int y = 0;
    auto add = [&](const QString &id, int item, int height) {
        // Spacing goes between rows, so the first one starts at 0 and none is left after the last.
        if (!m_rows.isEmpty())
            y += rowSpacing;
        m_rows.append({id, item, y, height});
        y += height;
    };
    for (int i = 0; i < m_items.size(); ++i) {
        const MeetingTranscriptLines::Item &item = m_items.at(i);
        if (const auto *line = lineOf(item))
            add(item.id(), i, chipHeight + chipGap + heightOf(i, line->text));
        else
            add(item.id(), i, gapRowHeight);
    }
    for (const MeetingTrack track : partialTracks()) {
        // A partial has no index in m_items, so its number is negative: track value 1 is stored as
        // -2, and makeRow() turns it back with -1 - (-2) = 1. Its height is measured directly, in
        // italics as it will be shown.
        add(partialID(track), -1 - int(track),
            chipHeight + chipGap + textHeight(m_inputs.partials.value(track), textWidth, true));
    }
    m_totalHeight = y;
    // A few widths at once: a pass asks at the hint's width and the real one.
    if (m_laidOut.size() >= 4)
        m_laidOut.clear();
    m_laidOut.insert(width, {m_rows, m_totalHeight});
}

// Replaces estimates by real heights for the items first to last, both included and cut to the
// list. Returns true when at least one was new; the cached layouts are then dropped, and the
// caller must run layoutRows() before using m_rows again.
bool MeetingTranscriptView::measure(int width, qsizetype first, qsizetype last) const
{
    const int textWidth = textWidthAt(width);
    // Cleared before the reference below is taken, as clearing afterwards would leave it dangling.
    if (!m_measured.contains(textWidth) && m_measured.size() >= 4)
        m_measured.clear();
    QList<int> &heights = m_measured[textWidth];
    if (heights.size() != m_items.size())
        heights = QList<int>(m_items.size(), -1);
    bool measuredAny = false;
    for (qsizetype i = std::max<qsizetype>(0, first); i <= last && i < m_items.size(); ++i) {
        if (heights[i] >= 0)
            continue;
        const auto *line = lineOf(m_items.at(i));
        // A gap gets 0, which marks it as done; its row height is fixed and does not come from
        // here.
        heights[i] = line ? textHeight(line->text, textWidth, false) : 0;
        measuredAny = true;
    }
    if (measuredAny) {
        m_laidOut.clear();
        m_laidOutWidth = -1;
    }
    return measuredAny;
}

// One slice of the background measuring. It starts at the first line without a height, works for
// about 4 ms and ends in placeRows(), which queues the next slice. When every height is known it
// returns before that, and so the chain stops.
void MeetingTranscriptView::measureMore()
{
    // Cleared first, so that placeRows() can queue another slice.
    m_measuring = false;
    if (width() <= 0 || m_items.isEmpty())
        return;
    const QList<int> heights = m_measured.value(textWidthAt(width()));
    qsizetype first = 0;
    while (first < heights.size() && heights[first] >= 0)
        ++first;
    if (heights.size() == m_items.size() && first == heights.size())
        return;
    // A slice fits well within a frame, however busy the machine.
    QElapsedTimer slice;
    slice.start();
    qsizetype last = first;
    while (last < m_items.size() && slice.nsecsElapsed() < 4'000'000) {
        // Lines measured earlier because they were in view cost almost nothing here, since
        // measure() skips them.
        measure(width(), last, last);
        ++last;
    }
    // Real heights have replaced estimates, so the total may differ from the height the parent
    // gave.
    if (heightForWidth(width()) != height())
        updateGeometry();
    placeRows();
    update();
}

int MeetingTranscriptView::heightForWidth(int width) const
{
    // Asks whether the caption itself was hidden, so the answer is right even before the view is
    // on screen.
    if (m_caption && m_caption->isVisibleTo(this))
        return m_caption->heightForWidth(width);
    layoutRows(width);
    return m_totalHeight;
}

QSize MeetingTranscriptView::sizeHint() const
{
    // Before any layout there is no width to go by, so 480 is assumed.
    const int width = m_laidOutWidth > 0 ? m_laidOutWidth : 480;
    return QSize(width, heightForWidth(width));
}

QSize MeetingTranscriptView::minimumSizeHint() const
{
    return QSize(160, 0);
}

// Finds a row's exact place, for example to scroll to it. For a line or gap, everything above it
// is measured first; if that moved anything, the rows are laid out again and the search repeats.
// The second round finds nothing left to measure, so the recursion ends there. A partial is
// returned where the current layout has it, estimates included. An unknown id gives nullopt.
std::optional<QRect> MeetingTranscriptView::rowRect(const QString &itemID) const
{
    layoutRows(width());
    for (const Row &row : std::as_const(m_rows)) {
        if (row.id != itemID)
            continue;
        // Where it lies holds once every line above it is measured.
        if (row.item < 0 || !measure(width(), 0, row.item))
            return QRect(0, row.y, width(), row.height);
        layoutRows(width());
        return rowRect(itemID);
    }
    return std::nullopt;
}

// In no particular order, as the keys come from a hash.
QList<QString> MeetingTranscriptView::builtRows() const
{
    return m_built.keys();
}

QWidget *MeetingTranscriptView::builtRow(const QString &itemID) const
{
    // Null when the row lies too far from the view to have a widget, and for gaps, which have
    // none.
    return m_built.value(itemID);
}

// The visible part in this widget's own coordinates: scrolled down by 500 px, with the view at the
// top of the content, it begins at 500. Without a scroll area around it the visible region is
// used, and the whole widget if that is empty, as it is before showing.
QRect MeetingTranscriptView::visibleArea() const
{
    if (m_area) {
        QWidget *viewport = m_area->viewport();
        if (viewport->isAncestorOf(this))
            return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    }
    return visibleRegion().boundingRect().isEmpty() ? rect() : visibleRegion().boundingRect();
}

// Makes the built widgets match the visible part. It runs on scrolling, resizing, moving and
// showing and after each measuring slice, so it has to be cheap when nothing has changed.
void MeetingTranscriptView::placeRows()
{
    if (m_caption && m_caption->isVisibleTo(this)) {
        m_caption->setGeometry(0, 0, width(), m_caption->heightForWidth(width()));
        return;
    }
    if (width() <= 0)
        return;
    layoutRows(width());
    const QRect visible = visibleArea();
    // One extra view height above and below, at least 200 px, so that short scrolls meet rows
    // already built. A visible part from 300 to 899 is 600 high and takes in rows from -300 to
    // 1499.
    const int margin = std::max(visible.height(), 200);
    const int top = visible.top() - margin;
    const int bottom = visible.bottom() + margin;
    // The lines near the view are measured before they are built; measuring
    // moves the rows below, so again until they hold still.
    bool measuredAny = false;
    for (int pass = 0; pass < 4; ++pass) {
        qsizetype first = -1;
        qsizetype last = -1;
        for (const Row &row : std::as_const(m_rows)) {
            // Partials are left out, as layoutRows() has already given them their real height.
            if (row.item < 0 || row.y + row.height < top || row.y > bottom)
                continue;
            if (first < 0)
                first = row.item;
            last = row.item;
        }
        if (first < 0 || !measure(width(), first, last))
            break;
        measuredAny = true;
        layoutRows(width());
    }
    if (measuredAny && m_totalHeight != height())
        updateGeometry();
    // The flag keeps a single slice queued, however many scroll steps arrive before it runs.
    if (!m_measuring) {
        m_measuring = true;
        QTimer::singleShot(0, this, &MeetingTranscriptView::measureMore);
    }
    QHash<QString, QWidget *> kept;
    for (const Row &row : m_rows) {
        if (row.y + row.height < top || row.y > bottom)
            continue;
        if (row.item >= 0 && !lineOf(m_items.at(row.item)))
            continue; // gaps are painted
        // Taking a row out of m_built marks it as still needed. An existing widget is moved, not
        // rebuilt, so selected text in it stays selected.
        QWidget *widget = m_built.take(row.id);
        if (!widget)
            widget = makeRow(row);
        widget->setGeometry(0, row.y, width(), row.height);
        // A child created after its parent was shown stays hidden until it is shown itself.
        widget->show();
        kept.insert(row.id, widget);
    }
    // What remains in m_built has left the range.
    qDeleteAll(m_built);
    m_built = kept;
}

QWidget *MeetingTranscriptView::makeRow(const Row &row)
{
    if (row.item >= 0)
        return makeLineRow(std::get<MeetingTranscriptLines::Line>(m_items.at(row.item).value));
    const auto track = MeetingTrack(-1 - row.item);
    return makePartialRow(track, m_inputs.partials.value(track));
}

// A stamp can be clicked when there is a time, a track and a play callback; otherwise a plain
// label in the same font fills the column. A partial has no time yet, so its label is empty and
// just holds the place.
QWidget *MeetingTranscriptView::stampColumn(std::optional<double> start,
                                            std::optional<MeetingTrack> track)
{
    if (start && m_inputs.onPlay && track) {
        auto *stamp = new MeetingStampButton(MeetingStampButton::stampText(*start));
        const double at = *start;
        const MeetingTrack onTrack = *track;
        connect(stamp, &QAbstractButton::clicked, this, [this, onTrack, at] {
            if (m_inputs.onPlay)
                m_inputs.onPlay(onTrack, at);
        });
        return stamp;
    }
    return new GlassLabel(start ? MeetingStampButton::stampText(*start) : QString(),
                          MeetingStampButton::stampFont(), GlassColor::textTertiary);
}

QWidget *MeetingTranscriptView::makeLineRow(const MeetingTranscriptLines::Line &line)
{
    QWidget *stamp = stampColumn(line.start, line.track);
    stamp->setFixedWidth(m_stampWidth);
    std::function<void(const QString &)> rename;
    // Without a speaker key there is nothing to store a name under, so the chip gets an empty
    // callback and stays a plain label.
    if (line.speaker && m_inputs.onRename) {
        // The key is copied because line belongs to m_items, which the next setInputs() replaces.
        const QString key = *line.speaker;
        rename = [this, key](const QString &name) {
            if (m_inputs.onRename)
                m_inputs.onRename(key, name);
        };
    }
    auto *chip = new MeetingSpeakerChip(
        MeetingLabel::label(m_inputs.meeting, line.track, line.speaker),
        MeetingTranscriptLines::tintSlot(line.track, line.speaker),
        line.speaker ? m_inputs.meeting.speakerNames.value(*line.speaker) : QString(), rename);
    QLabel *text =
        MeetingViewKit::selectableText(line.text, textFont(false), GlassColor::textPrimary);
    return new TranscriptRow(m_stampWidth, columnSpacing, stamp, chip, text, this);
}

QWidget *MeetingTranscriptView::makePartialRow(MeetingTrack track, const QString &partial)
{
    QWidget *stamp = stampColumn(std::nullopt, std::nullopt);
    stamp->setFixedWidth(m_stampWidth);
    return new TranscriptRow(
        m_stampWidth, columnSpacing, stamp,
        new MeetingSpeakerChip(MeetingLabel::defaultLabel(track), std::nullopt, QString(), {}),
        MeetingViewKit::selectableText(partial, textFont(true), GlassColor::textTertiary), this);
}

// Lights the line that contains the segment and fades out the one lit before. A line can join
// several segments, so moving between two of them changes nothing on screen. An id found in no
// line leaves nothing lit.
void MeetingTranscriptView::setHighlightedSegmentID(std::optional<QUuid> id)
{
    QString lit;
    if (id) {
        for (const MeetingTranscriptLines::Item &item : m_items) {
            if (const auto *line = lineOf(item); line && line->segmentIDs.contains(*id)) {
                lit = item.id();
                break;
            }
        }
    }
    m_inputs.highlightedSegmentID = id;
    if (lit == m_litLine)
        return;
    const bool reduced = GlassEnvironment::of(this).reduceMotion();
    if (!m_litLine.isEmpty()) {
        m_fadingLine = m_litLine;
        // The fade takes over at the level the light has reached, so a line left halfway through
        // lighting up dims from there and does not jump to full first. This has to happen before
        // the light is set back to 0 below.
        m_fade->setTarget(m_light->value(), false);
        if (reduced)
            m_fade->setTarget(0, false);
        else
            m_fade->animateTo(0, GlassMotion::timed(0.6, GlassCurve::easeOut));
    }
    m_litLine = lit;
    m_light->setTarget(0, false);
    if (!lit.isEmpty()) {
        if (reduced)
            m_light->setTarget(1, false);
        else
            m_light->animateTo(1, GlassMotion::timed(0.2, GlassCurve::easeOut));
    }
    update();
}

double MeetingTranscriptView::highlightLevel(const QString &itemID) const
{
    if (itemID.isEmpty())
        return 0;
    // The lit line is checked first: after a highlight is cleared and set again on the same line,
    // both names match and the light's level counts.
    if (itemID == m_litLine)
        return m_light->value();
    if (itemID == m_fadingLine)
        return m_fade->value();
    return 0;
}

void MeetingTranscriptView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRows();
}

// The view can move under the viewport without a change of size, and the visible part changes with
// it.
void MeetingTranscriptView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeRows();
}

void MeetingTranscriptView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeRows();
}

void MeetingTranscriptView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A size question for another width may have replaced m_rows since the last placing.
    layoutRows(width());
    const QRect dirty = event->rect();
    for (const QString &id : {m_litLine, m_fadingLine}) {
        const double level = highlightLevel(id);
        // Skips empty ids and finished fades, so rowRect() does not measure for a line that will
        // not show.
        if (level <= 0.001)
            continue;
        if (const std::optional<QRect> rect = rowRect(id)) {
            QColor fill = GlassColor::accent;
            // At most 0.24 opaque, and 0.12 halfway through. The shape reaches 8 px past the row
            // at the sides and 6 px above and below.
            fill.setAlphaF(0.24 * level);
            QPainterPath path;
            path.addRoundedRect(QRectF(*rect).adjusted(-8, -6, 8, 6), 10, 10);
            painter.fillPath(path, fill);
        }
    }
    const QFont gapFont = GlassFont::ui(12, QFont::Normal);
    const QString gapText = tr("przerwa w nagraniu");
    const QFontMetricsF metrics(gapFont);
    for (const Row &row : m_rows) {
        // Just the gaps are drawn here; lines and partials have widgets of their own.
        if (row.item < 0 || lineOf(m_items.at(row.item)))
            continue;
        const QRect rect(0, row.y, width(), row.height);
        if (!rect.intersects(dirty))
            continue;
        const double at = std::get<double>(m_items.at(row.item).value);
        painter.setFont(MeetingStampButton::stampFont());
        painter.setPen(GlassColor::textTertiary);
        painter.drawText(QRect(0, row.y, m_stampWidth, row.height),
                         Qt::AlignLeft | Qt::AlignVCenter, MeetingStampButton::stampText(at));
        const double labelWidth = metrics.horizontalAdvance(gapText) + 12 + 4;
        const double left = m_stampWidth + columnSpacing;
        // The label, with its 12 px symbol and 4 px space, stands between two equal lines, 10 px
        // from each. At width 600, with left at 60 and a label of 130, each line gets (600 - 60 -
        // 130 - 20) / 2 = 195: the first ends at 255, the label starts at 265, and the second runs
        // from 405 to 600. In a narrow view the lines shrink to nothing.
        const double lineWidth = std::max(0.0, (width() - left - labelWidth - 20) / 2);
        const double middle = row.y + row.height / 2.0;
        painter.fillRect(QRectF(left, middle, lineWidth, 1), GlassColor::separator);
        const double labelLeft = left + lineWidth + 10;
        GlassSymbols::paint(painter, QStringLiteral("waveform.slash"),
                            QRectF(labelLeft, middle - 6, 12, 12), 12, GlassColor::textTertiary);
        painter.setFont(gapFont);
        painter.drawText(QRectF(labelLeft + 16, row.y, labelWidth, row.height),
                         Qt::AlignLeft | Qt::AlignVCenter, gapText);
        painter.fillRect(QRectF(labelLeft + labelWidth + 10, middle, lineWidth, 1),
                         GlassColor::separator);
    }
}
