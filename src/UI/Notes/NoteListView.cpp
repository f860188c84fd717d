/*
 * Shows notes as a scrolling list of custom-painted rows and reports which one the user wants. The
 * model holds the records and the selected id, the delegate paints each row straight from the
 * model's records, and the view wraps both in a glass panel. A mouse press or an arrow key only
 * emits selectionRequested; the highlight moves once setSelection is called with the new id.
 * Keyboard steps also scroll the list through a spring, whose changes are written to the vertical
 * scroll bar.
 */
#include "UI/Notes/NoteListView.h"

#include "App/Base/AppLanguage.h"
#include "Meetings/MeetingDateText.h"
#include "Meetings/MeetingTime.h"
#include "Notes/NoteTitles.h"
#include "Support/Clock/LocalTimeZone.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimeZone>

#include <algorithm>

namespace {

// The badge text of the delegate is looked up under the "NoteListView" context too, so its
// translation belongs there.
QString listText(const char *text)
{
    return QCoreApplication::translate("NoteListView", text);
}

} // namespace

void NoteListModel::setNotes(QList<NoteRecord> notes)
{
    // Besides saving a repaint, this catches empty replacing empty, so the dataChanged at the end
    // has at least one row to name.
    if (notes == m_notes)
        return;
    // Compares ids in order, so an edited title keeps the rows while an added, removed or moved
    // note does not.
    const bool sameRows =
        std::equal(notes.cbegin(), notes.cend(), m_notes.cbegin(), m_notes.cend(),
                   [](const NoteRecord &a, const NoteRecord &b) { return a.id == b.id; });
    if (!sameRows) {
        // The swap has to sit between the begin and end calls, because views drop their indexes
        // and scroll position on a reset. The selected id is left alone and matches again if its
        // note is in the new list.
        beginResetModel();
        m_notes = std::move(notes);
        endResetModel();
        return;
    }
    // The same notes in the same order: the rows repaint and the list keeps
    // its place.
    m_notes = std::move(notes);
    Q_EMIT dataChanged(index(0), index(int(m_notes.size()) - 1));
}

void NoteListModel::setSelection(std::optional<QUuid> selection)
{
    if (selection == m_selection)
        return;
    // The selection is kept as an id, so its row is looked up on demand. An id that is not in the
    // list gives -1 and is skipped below; going from row 2 to row 5 repaints just those two.
    const int before = m_selection ? rowOf(*m_selection) : -1;
    m_selection = selection;
    const int after = m_selection ? rowOf(*m_selection) : -1;
    for (int row : {before, after}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {selectedRole});
    }
}

int NoteListModel::rowOf(const QUuid &id) const
{
    for (int i = 0; i < m_notes.size(); ++i) {
        if (m_notes[i].id == id)
            return i;
    }
    return -1;
}

int NoteListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_notes.size());
}

QVariant NoteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_notes.size())
        return {};
    const NoteRecord &note = m_notes[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return displayTitle(note);
    case recordRole:
        // Answers with the row number, not the record; the delegate reads the record itself from
        // notes().
        return QVariant::fromValue(index.row());
    case selectedRole:
        // With no selection the empty optional compares unequal to every id, so no row is marked.
        return m_selection == note.id;
    default:
        return {};
    }
}

NoteListDelegate::NoteListDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_failedBadge(std::make_unique<GlassBadge>(listText("Bez tekstu"),
                                                 QStringLiteral("exclamationmark.triangle"),
                                                 GlassBadge::Tone::warning))
{
    m_failedBadge->setAttribute(Qt::WA_DontShowOnScreen);
    m_failedBadge->resize(m_failedBadge->sizeHint());
    // Drawn once here: a widget rendered inside another's paint event moves
    // that painter.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap is sized in device pixels and then told its ratio, so it is drawn at the badge's
    // logical size. At ratio 2, an 80 by 20 badge gets 160 by 40 pixels.
    m_failedPicture = QPixmap(m_failedBadge->size() * ratio);
    m_failedPicture.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, and DrawChildren alone leaves out the window background,
    // so the area around the badge stays transparent.
    m_failedPicture.fill(Qt::transparent);
    m_failedBadge->render(&m_failedPicture, {}, {}, QWidget::DrawChildren);
}

// Defined where GlassBadge is a complete type, which the unique_ptr needs to delete it.
NoteListDelegate::~NoteListDelegate() = default;

std::optional<QString> NoteListDelegate::lengthText(const NoteRecord &note)
{
    if (!note.audioFileName || note.audioDuration <= 0)
        return std::nullopt;
    return MeetingTime::clock(note.audioDuration);
}

NoteListDelegate::Marker NoteListDelegate::marker(const NoteRecord &note)
{
    // The failure is tested first, so a recording whose transcription failed shows the badge and
    // not the waveform.
    if (note.transcriptError)
        return Marker::failed;
    if (note.audioFileName)
        return Marker::voice;
    return Marker::none;
}

QSize NoteListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Every row after the first carries the hairline above it.
    return {option.rect.width(), rowHeight + (index.row() > 0 ? separatorHeight : 0)};
}

void NoteListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    // The cast needs the index to come straight from a NoteListModel; with a proxy model in
    // between nothing would be painted.
    const auto *model = qobject_cast<const NoteListModel *>(index.model());
    if (!model)
        return;
    const NoteRecord &note = model->notes().at(index.row());
    const bool selected = index.data(NoteListModel::selectedRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QRect rowRect = option.rect;
    if (index.row() > 0) {
        // The separator: 1 pt, inset 14 pt on both sides.
        painter->fillRect(QRectF(rowRect.left() + 14, rowRect.top(),
                                 std::max(0, rowRect.width() - 28), separatorHeight),
                          GlassColor::separator);
        // Moves only the top edge, so the highlight and the text are laid out in the row without
        // its hairline.
        rowRect.setTop(rowRect.top() + separatorHeight);
    }
    // A 1-point pen is centred on the path; the half-point inset keeps the whole border inside the
    // row.
    const QRectF shape = QRectF(rowRect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(shape, 14, 14);
    if (selected) {
        QColor fill = GlassColor::accent;
        fill.setAlphaF(0.26);
        QColor border = GlassColor::accent;
        border.setAlphaF(0.7);
        painter->fillPath(outline, fill);
        painter->setPen(QPen(border, 1));
        painter->drawPath(outline);
    } else if (hovered) {
        painter->fillPath(outline, whiteAt(0.06));
    }

    const QRect content = rowRect.adjusted(12, 0, -12, 0);
    // Two lines of 20 and 22 points, 4 apart, centred in the 64-point row.
    const QRect first(content.left(), content.top() + 9, content.width(), 20);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The first line covers 9
    // to 28, the second starts at 33 and ends before 55, which leaves 9 points below as above.
    const QRect second(content.left(), first.bottom() + 1 + 4, content.width(), 22);

    // The length is drawn first because its width, plus a gap of 6, decides where the title must
    // be elided.
    int titleRight = first.right();
    if (const std::optional<QString> length = lengthText(note)) {
        const QFont font = GlassFont::tabularDigits(GlassFont::ui(13, QFont::Medium));
        painter->setFont(font);
        painter->setPen(GlassColor::textSecondary);
        const int width = QFontMetrics(font).horizontalAdvance(*length);
        painter->drawText(first, Qt::AlignRight | Qt::AlignVCenter, *length);
        titleRight -= width + 6;
    }
    const QFont titleFont = GlassFont::ui(14, QFont::DemiBold);
    painter->setFont(titleFont);
    painter->setPen(GlassColor::textPrimary);
    const QRect titleBox(first.left(), first.top(), std::max(0, titleRight - first.left()),
                         first.height());
    painter->drawText(
        titleBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(displayTitle(note), Qt::ElideRight, titleBox.width()));

    // The marker takes its room before the date in the same way: the badge's width plus 6, or 12
    // plus 6 for the waveform.
    int dateRight = second.right();
    switch (marker(note)) {
    case Marker::failed: {
        const QSize size = m_failedBadge->size();
        const QPoint at(second.right() - size.width() + 1,
                        second.top() + (second.height() - size.height()) / 2);
        painter->drawPixmap(at, m_failedPicture);
        dateRight -= size.width() + 6;
        break;
    }
    case Marker::voice: {
        const QRectF box(second.right() - 12, second.center().y() - 6, 12, 12);
        GlassSymbols::paint(*painter, QStringLiteral("waveform"), box, 11,
                            GlassColor::textSecondary);
        dateRight -= 18;
        break;
    }
    case Marker::none:
        break;
    }
    const QFont dateFont = GlassFont::ui(12, QFont::Normal);
    painter->setFont(dateFont);
    painter->setPen(GlassColor::textSecondary);
    const QRect dateBox(second.left(), second.top(), std::max(0, dateRight - second.left()),
                        second.height());
    // The current time is read at each paint, so the text is only as fresh as the row's last
    // repaint.
    const QString date = MeetingDateText::shortText(note.createdAt, QDateTime::currentDateTime(),
                                                    AppLocale::current(), localTimeZone());
    painter->drawText(dateBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(dateFont).elidedText(date, Qt::ElideRight, dateBox.width()));
    painter->restore();
}

NoteListView::NoteListView(QWidget *parent)
    : GlassPanel({0, 28, std::nullopt, Qt::AlignLeft, 0}, parent)
    , m_model(new NoteListModel(this))
    , m_list(new QListView(this))
    , m_scroll(new GlassSpring(this, 0, {0.3, 0.82}))
{
    setAccessibleName(listText("Notatki"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new NoteListDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // The view's own selection is off; the highlight comes solely from the model's selectedRole.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setSpacing(0);
    // Makes the scroll bar count pixels, which the arithmetic in scrollToShow and the spring's
    // values rely on.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; outline: none; }"));
    rows()->setContentsMargins(inset, inset, inset, inset);
    m_list->installEventFilter(this);
    rows()->addWidget(m_list);
    connect(m_scroll, &GlassSpring::changed, this,
            [this](double value) { m_list->verticalScrollBar()->setValue(qRound(value)); });
    connect(m_list, &QListView::pressed, this, [this](const QModelIndex &index) {
        m_list->setFocus(Qt::MouseFocusReason);
        Q_EMIT selectionRequested(m_model->notes().at(index.row()).id);
    });
}

int NoteListView::wholeRowsHeight(int height)
{
    // Each row after the first brings its hairline along.
    constexpr int pitch = NoteListDelegate::rowHeight + NoteListDelegate::separatorHeight;
    // n rows need n * pitch less one hairline, so one is added before dividing. With 200 points
    // between the insets, 201 / 65 gives 3 rows and 194 points. At least one row is kept, so the
    // result can exceed the given height.
    const int rows = std::max(1, (height - 2 * inset + NoteListDelegate::separatorHeight) / pitch);
    return rows * pitch - NoteListDelegate::separatorHeight + 2 * inset;
}

void NoteListView::setNotes(QList<NoteRecord> notes)
{
    m_model->setNotes(std::move(notes));
}

void NoteListView::setSelection(std::optional<QUuid> selection)
{
    m_model->setSelection(selection);
}

std::optional<int> NoteListView::stepTarget(const QList<NoteRecord> &notes,
                                            const std::optional<QUuid> &selection, int step)
{
    if (notes.isEmpty())
        return std::nullopt;
    int current = -1;
    for (int i = 0; selection && i < notes.size(); ++i) {
        if (notes[i].id == *selection)
            current = i;
    }
    // With no selection, or one that is not in the list, either arrow key starts at the first
    // note.
    if (current < 0)
        return 0;
    // Stops at the ends without wrapping: in a list of 5, a step down from row 4 stays on 4, and
    // move then requests that same note again.
    return std::clamp(current + step, 0, int(notes.size()) - 1);
}

void NoteListView::move(int step)
{
    const std::optional<int> target = stepTarget(m_model->notes(), m_model->selection(), step);
    if (!target)
        return;
    // The row number is used for scrolling before the signal, since a directly connected receiver
    // may replace the notes.
    scrollToShow(*target);
    Q_EMIT selectionRequested(m_model->notes().at(*target).id);
}

int NoteListView::scrollShowing(int value, int top, int bottom, int viewportHeight)
{
    if (top < 0)
        return value + top;
    // Scrolls down by what is cut off, but not past the row's top. With value 100 and a viewport
    // of 400, a row from 386 to 450 gives 150; a row taller than the viewport ends with its top at
    // the upper edge.
    if (bottom > viewportHeight)
        return value + std::min(top, bottom - viewportHeight);
    return value;
}

void NoteListView::scrollToShow(int row)
{
    // The smallest scroll that shows the row, under the list's spring.
    QScrollBar *bar = m_list->verticalScrollBar();
    const QRect rect = m_list->visualRect(m_model->index(row));
    // While the spring moves, the next step counts from where it is heading, so quick key presses
    // add up. visualRect is relative to the bar's present value and is shifted to match: with the
    // bar at 100 and the target at 165, a row seen at 380 to 445 will lie at 315 to 380, which
    // fits a viewport of 400 and leaves the target as it is.
    const int current = m_scroll->isMoving() ? qRound(m_scroll->target()) : bar->value();
    const int target = std::clamp(scrollShowing(current, rect.top() - (current - bar->value()),
                                                rect.bottom() + 1 - (current - bar->value()),
                                                m_list->viewport()->height()),
                                  bar->minimum(), bar->maximum());
    // The wheel moves the bar without the spring, so a resting spring takes over the bar's value
    // first; otherwise the motion would start from an old position.
    if (!m_scroll->isMoving())
        m_scroll->jumpTo(bar->value());
    m_scroll->setTarget(target);
}

bool NoteListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            move(key->key() == Qt::Key_Up ? -1 : 1);
            // Consumes the key so that QListView does not also move its own current index and
            // scroll; other keys still reach the list.
            return true;
        }
    }
    return GlassPanel::eventFilter(watched, event);
}
