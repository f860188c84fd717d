/*
 * Shows the file transcription queue as a page and turns drops, the chooser, Ctrl+O and button
 * presses into calls on that queue. Control goes one way round: a command reaches the queue, the
 * queue signals a change, and the page rebuilds its rows from the queue's items, so a row shows a
 * single status and is replaced rather than updated. The drop zone's height depends on what else
 * the page holds, so whatever changes that, be it the rows, the line of refused names or a
 * viewport resize, ends in a new fit.
 */
#include "UI/Main/Files/TranscribeFileView.h"

#include "Support/DetachedTask.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolProgressTrack.h"
#include "UI/Main/Tools/ToolStatusLine.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QUrl>

namespace {

using Kind = FileTranscriptionQueue::Status::Kind;

constexpr SpringParameters pageSpring{0.38, 0.85};

// The states in which work is under way: their rows get a progress bar, and cancel in place of
// remove.
bool isActive(Kind kind)
{
    return kind == Kind::decoding || kind == Kind::transcribing || kind == Kind::enhancing;
}

// A waiting file gets no tint at all. The switch names each kind and has no default, so a
// compiler's switch warning can point at a kind added later.
std::optional<QColor> rowTint(Kind kind)
{
    switch (kind) {
    case Kind::done:
        return GlassColor::success;
    case Kind::failed:
        return GlassColor::destructive;
    case Kind::waiting:
        return std::nullopt;
    case Kind::decoding:
    case Kind::transcribing:
    case Kind::enhancing:
        break;
    }
    return GlassColor::accent;
}

// Returned without a parent; the layout it is added to gives it one.
GlassLabel *caption(const QString &text)
{
    return new GlassLabel(text, GlassFont::ui(12, QFont::Normal), GlassColor::textSecondary);
}

} // namespace

// The stretches at both ends keep the content centred however tall the zone grows. The icon slot
// must exist before rebuildIcon() and the hint label before setQueueEmpty(), as each uses its own
// at once.
TranscribeDropZone::TranscribeDropZone(const QString &hint, QWidget *parent)
    : QWidget(parent)
    , m_lit(new SpringValue(0, pageSpring, this))
{
    setAcceptDrops(true);
    setAccessibleName(tr("Strefa upuszczania plików"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(14);
    stack->addStretch();
    m_iconSlot = new QVBoxLayout;
    m_iconSlot->setAlignment(Qt::AlignHCenter);
    stack->addLayout(m_iconSlot);
    rebuildIcon();

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *title = new GlassLabel(tr("Upuść tutaj pliki audio lub wideo"),
                                 GlassFont::display(18, QFont::DemiBold), GlassColor::textPrimary);
    title->setAlignment(Qt::AlignCenter);
    auto *formats = caption(QStringLiteral("wav, mp3, m4a, aiff, aac, flac, caf, mp4, mov"));
    formats->setShadow(0.25);
    formats->setAlignment(Qt::AlignCenter);
    m_hint = caption(hint);
    m_hint->setAlignment(Qt::AlignCenter);
    texts->addWidget(title);
    texts->addWidget(formats);
    texts->addWidget(m_hint);
    stack->addLayout(texts);

    m_choose = new GlassButton(tr("Wybierz pliki"), QStringLiteral("folder"),
                               {GlassButtonStyle::Kind::accent, GlassButtonStyle::Size::large,
                                GlassButtonStyle::Shape::capsule, false});
    stack->addSpacing(4);
    stack->addWidget(m_choose, 0, Qt::AlignHCenter);
    stack->addStretch();
    // paintEvent() reads the spring's value, so each change needs a repaint to be seen.
    connect(m_lit, &SpringValue::changed, this, qOverload<>(&QWidget::update));
    setQueueEmpty(true);
}

// The early return spares a new badge when the state stays the same. m_targeted is set before
// rebuildIcon(), which picks the tint from it.
void TranscribeDropZone::setTargeted(bool targeted)
{
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    m_lit->setTarget(targeted ? 1 : 0);
    rebuildIcon();
}

// Sets only a minimum height; the layout may give more. With files queued it is 240. Empty, with a
// content minimum of 260, a room of 520 gives 520 and a room of 180 gives 260; with no room
// measured yet it is 400.
void TranscribeDropZone::setQueueEmpty(bool empty, std::optional<int> room)
{
    m_hint->setVisible(empty);
    if (!empty) {
        setMinimumHeight(240);
        return;
    }
    // The hint was made visible above, so the layout's minimum already counts it.
    setMinimumHeight(room ? std::max(*room, layout()->minimumSize().height()) : 400);
}

QStringList TranscribeDropZone::paths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    return paths;
}

// Replaces the badge, since its tint is handed over at construction. Deleting the old one also
// takes it out of the slot's layout, and on the first call the pointer is null, which delete
// ignores.
void TranscribeDropZone::rebuildIcon()
{
    delete m_icon;
    m_icon =
        new GlassIconBadge(QStringLiteral("arrow.down.doc"), 60,
                           m_targeted ? std::optional<QColor>(GlassColor::accent) : std::nullopt);
    m_iconSlot->addWidget(m_icon);
}

// Every strength is a resting value plus a share of `lit`, so one spring moves them all together:
// from 0 to 1 the white fill goes from 0.03 to 0.10 and the line from 1.5 to 2 px.
void TranscribeDropZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double lit = m_lit->value();
    // One pixel in from each edge leaves room for the antialiased outline.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const GlassShape shape = GlassShape::roundedRectangle(14);
    const QPainterPath outline = shape.path(box);
    painter.fillPath(outline, whiteAt(0.03 + 0.07 * lit));
    painter.fillPath(outline, withOpacity(GlassColor::accent, 0.18 * lit));

    // The glow under the icon badge.
    if (m_icon) {
        // The badge is a child of the zone, so its geometry is in the coordinates painted here,
        // and it is drawn over the glow.
        const QPointF centre = QRectF(m_icon->geometry()).center();
        // 48 px at rest and 49.8 fully lit. The colour holds up to 0.55 of that, about 26 px at
        // rest, which is still under the 60 px badge, and then fades out.
        const double radius = 30 * (1 + 0.06 * lit) + 18;
        QRadialGradient glow(centre, radius);
        glow.setColorAt(0.55, withOpacity(GlassColor::accent, 0.25 + 0.35 * lit));
        glow.setColorAt(1, withOpacity(GlassColor::accent, 0));
        // A square is enough: past the radius the gradient continues its last stop, which is
        // transparent.
        painter.fillRect(QRectF(centre - QPointF(radius, radius), QSizeF(radius * 2, radius * 2)),
                         glow);
    }

    QLinearGradient stroke(box.topLeft(), box.bottomLeft());
    stroke.setColorAt(0, whiteAt(0.55 + 0.35 * lit));
    stroke.setColorAt(1, whiteAt(0.2 + 0.4 * lit));
    QPen dashed(QBrush(stroke), 1.5 + 0.5 * lit, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
    dashed.setMiterLimit(10);
    // Dash lengths are in line widths.
    const double width = dashed.widthF();
    // Dividing by the width keeps dashes and gaps at 7 px while the line thickens: 7 / 1.5 is
    // about 4.67 widths at rest, 7 / 2 is 3.5 when lit.
    dashed.setDashPattern({7 / width, 7 / width});
    // A faint solid band drawn first, on the same path as the dashes, so that it shows 2 px to
    // either side of them.
    painter.setPen(QPen(whiteAt(0.18 + 0.27 * lit), width + 4));
    painter.setOpacity(0.35);
    painter.drawPath(shape.insetPath(box, width / 2));
    // The opacity belongs to the painter, not the pen, so it must be put back before the dashes
    // are drawn.
    painter.setOpacity(1);
    painter.setPen(dashed);
    painter.drawPath(shape.insetPath(box, width / 2));
}

// Qt delivers the drop only to a widget that accepted the drag, so one without URLs neither lights
// the zone nor lands on it. File types are not checked here.
void TranscribeDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    setTargeted(true);
}

void TranscribeDropZone::dragLeaveEvent(QDragLeaveEvent *)
{
    setTargeted(false);
}

void TranscribeDropZone::dropEvent(QDropEvent *event)
{
    // A drop ends the drag without a leave event, so the light has to be put out here too, before
    // any return.
    setTargeted(false);
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    Q_EMIT dropped(paths(event->mimeData()->urls()));
}

// Builds the row for the status the item has now. Done and failed show the status text, active
// states a progress bar, and waiting neither. The item is copied, so the row does not depend on
// the list it came from.
TranscribeQueueRow::TranscribeQueueRow(const FileTranscriptionQueue::Item &item,
                                       Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_symbol(fileSymbol(item.url))
{
    const Kind kind = item.status.kind;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 12, 4, 12);
    row->setSpacing(14);
    row->setAlignment(Qt::AlignTop);
    row->addWidget(new GlassIconBadge(m_symbol, 36, rowTint(kind)), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *name = new GlassLabel(QFileInfo(item.url).fileName(), GlassFont::ui(14, QFont::Medium),
                                GlassColor::textPrimary);
    // Eliding in the middle keeps the end of a long name, and so its extension, in view.
    name->setSingleLine(Qt::ElideMiddle);
    top->addWidget(name, 1);
    const Chip look = chip(kind);
    m_chip = new GlassBadge(look.title, look.symbol, look.tone);
    top->addWidget(m_chip);
    texts->addLayout(top);
    if (kind == Kind::done || kind == Kind::failed) {
        m_detail = new GlassLabel(item.status.text, GlassFont::ui(12, QFont::Normal),
                                  kind == Kind::done ? GlassColor::textSecondary
                                                     : GlassColor::destructive);
        m_detail->setWrapping(3);
        texts->addWidget(m_detail);
    } else if (isActive(kind)) {
        m_progress = new ToolProgressTrack(std::nullopt, 4);
        texts->addSpacing(2);
        texts->addWidget(m_progress);
    }
    row->addLayout(texts, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    // Buttons appear, and are listed in m_buttons, in the order of these calls. A press with an
    // empty action does nothing.
    const auto add = [&](const char *symbol, const QString &label, std::function<void()> action) {
        auto *button = new ToolIconButton(QString::fromLatin1(symbol), label, 30);
        connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
            if (action)
                action();
        });
        buttons->addWidget(button);
        m_buttons.append(button);
    };
    if (kind == Kind::done) {
        // The transcript is captured by value, so the button copies exactly what this row was
        // built with.
        add("doc.on.doc", tr("Kopiuj tekst"),
            [copy = callbacks.onCopy, text = item.status.text] { copy(text); });
    }
    if (kind == Kind::failed)
        add("arrow.clockwise", tr("Spróbuj ponownie"), callbacks.onRetry);
    // A row has cancel or remove, never both: waiting has remove, active has cancel, done has copy
    // and remove, failed has retry and remove.
    if (isActive(kind))
        add("xmark", tr("Anuluj"), callbacks.onCancel);
    else
        add("xmark", tr("Usuń z kolejki"), callbacks.onRemove);
    row->addLayout(buttons);
}

// Goes by the name alone and never opens the file. "Clip.MOV" is looked up as "file.mov", so
// neither case nor the rest of the name matters. Only the first match counts; no extension or an
// unknown one gives the waveform.
QString TranscribeQueueRow::fileSymbol(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (!extension.isEmpty()) {
        const QList<QMimeType> types =
            QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + extension);
        if (!types.isEmpty() && types.constFirst().name().startsWith(QLatin1String("video/")))
            return QStringLiteral("film");
    }
    return QStringLiteral("waveform");
}

// The failed case leaves the switch for the final return, so the function returns a chip on every
// path.
TranscribeQueueRow::Chip TranscribeQueueRow::chip(Kind kind)
{
    using Tone = GlassBadge::Tone;
    switch (kind) {
    case Kind::waiting:
        return {tr("Oczekuje"), QStringLiteral("clock"), Tone::neutral};
    case Kind::decoding:
        return {tr("Odczytuję plik..."), std::nullopt, Tone::accent};
    case Kind::transcribing:
        return {tr("Transkrybuję..."), std::nullopt, Tone::accent};
    case Kind::enhancing:
        return {tr("Poprawiam z AI..."), QStringLiteral("sparkles"), Tone::accent};
    case Kind::done:
        return {tr("Gotowe"), QStringLiteral("checkmark"), Tone::success};
    case Kind::failed:
        break;
    }
    return {tr("Błąd"), QStringLiteral("exclamationmark"), Tone::danger};
}

// Used twice: in the drop zone while the queue is empty, and in the queue panel's footer once it
// is not.
QString TranscribeFileView::historyHint(bool storeTemporary)
{
    return storeTemporary ? tr("Gotowe transkrypcje trafiają do Historii tylko do zamknięcia "
                               "aplikacji.")
                          : tr("Gotowe transkrypcje trafiają do Historii.");
}

// Builds both panels before connecting the queue, as the refresh slots use the widgets of both.
TranscribeFileView::TranscribeFileView(TranscribeFileServices services, QWidget *parent)
    : ToolPage(std::nullopt, nullptr, parent)
    , m_services(std::move(services))
{
    m_dropPanel = new GlassPanel({14, 28, std::nullopt, Qt::AlignLeft, 14});
    m_dropZone = new TranscribeDropZone(historyHint(m_services.storeTemporary));
    m_dropPanel->addRow(m_dropZone);
    addSection(m_dropPanel);

    m_queuePanel = new GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 14});
    m_countSlot = new QWidget;
    auto *countLayout = new QHBoxLayout(m_countSlot);
    countLayout->setContentsMargins(0, 0, 0, 0);
    m_queuePanel->addRow(
        new GlassSectionHeader(tr("Kolejka"), QStringLiteral("list.bullet"), m_countSlot));
    m_rowList = new QVBoxLayout;
    m_rowList->setSpacing(0);
    m_queuePanel->addRow(m_rowList);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(12);
    footer->addWidget(new GlassSymbolView(QStringLiteral("clock.arrow.circlepath"), 12,
                                          GlassColor::textTertiary));
    footer->addWidget(caption(historyHint(m_services.storeTemporary)));
    footer->addStretch();
    m_clear = new GlassButton(tr("Wyczyść zakończone"),
                              {GlassButtonStyle::Kind::neutral, GlassButtonStyle::Size::small,
                               GlassButtonStyle::Shape::capsule, false});
    footer->addWidget(m_clear);
    m_queuePanel->addRow(footer);
    addSection(m_queuePanel);

    m_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(m_shortcut, &QShortcut::activated, this, &TranscribeFileView::chooseFiles);
    connect(m_dropZone->chooseButton(), &QAbstractButton::clicked, this,
            &TranscribeFileView::chooseFiles);
    FileTranscriptionQueue &queue = m_services.queue;
    // Drops and the clear button go straight to the queue; the page learns the outcome through the
    // two change signals below.
    connect(m_dropZone, &TranscribeDropZone::dropped, &queue, &FileTranscriptionQueue::add);
    connect(m_clear, &QAbstractButton::clicked, &queue, &FileTranscriptionQueue::clearFinished);
    connect(&queue, &FileTranscriptionQueue::itemsChanged, this, &TranscribeFileView::refreshQueue);
    connect(&queue, &FileTranscriptionQueue::rejectedNamesChanged, this,
            &TranscribeFileView::refreshRejected);
    // The viewport's resize events go to the viewport and not to this page, hence the filter.
    scrollArea()->viewport()->installEventFilter(this);
    // The queue outlives the page and may already hold files or refusals, for which no signal will
    // come.
    refreshRejected();
    refreshQueue();
}

void TranscribeFileView::chooseFiles()
{
    if (m_services.chooseFiles)
        detachTask([this] { return choose(); });
}

QCoro::Task<> TranscribeFileView::choose()
{
    // The page can be destroyed while the dialog is open. After the await, `this` may dangle, so
    // members are reached only through the guarded pointer once it has been tested.
    QPointer<TranscribeFileView> self(this);
    const QStringList files = co_await m_services.chooseFiles(this);
    if (!self || files.isEmpty())
        co_return;
    self->m_services.queue.add(files);
}

// Works out the finished state from the samples, since the queue knows nothing of them. The rows'
// buttons still call the real queue, with the samples' ids.
void TranscribeFileView::showSample(const QList<FileTranscriptionQueue::Item> &items,
                                    const QStringList &rejected)
{
    const bool finished = std::any_of(items.begin(), items.end(), [](const auto &item) {
        return item.status.kind == Kind::done || item.status.kind == Kind::failed;
    });
    showItems(items, finished);
    showRejected(rejected);
}

void TranscribeFileView::refreshRejected()
{
    showRejected(m_services.queue.rejectedNames());
}

// The line is created at the first refusal, reused for later ones and deleted when the list
// empties. The pointer must be null before fitDropZone(), which measures the line if there is one.
// Both paths fit the zone, because the line takes height from it.
void TranscribeFileView::showRejected(const QStringList &names)
{
    if (names.isEmpty()) {
        delete m_rejected;
        m_rejected = nullptr;
        fitDropZone();
        return;
    }
    const QString text =
        tr("Pominięto nieobsługiwane pliki: %1").arg(names.join(QStringLiteral(", ")));
    if (!m_rejected) {
        m_rejected = new ToolStatusLine(text, InlineStatus::Tone::error);
        m_rejected->setContentsMargins(8, 0, 8, 4);
        m_dropPanel->addRow(m_rejected);
    }
    m_rejected->setStatus(text, InlineStatus::Tone::error);
    fitDropZone();
}

void TranscribeFileView::refreshQueue()
{
    showItems(m_services.queue.items(), m_services.queue.hasFinishedItems());
}

// Throws all rows away and builds new ones, so no row has to follow its item's status.
void TranscribeFileView::showItems(const QList<FileTranscriptionQueue::Item> &items,
                                   bool hasFinishedItems)
{
    FileTranscriptionQueue &queue = m_services.queue;
    // A row may be the sender of the press that changed the queue.
    while (QLayoutItem *entry = m_rowList->takeAt(0)) {
        if (QWidget *widget = entry->widget()) {
            // deleteLater() keeps the old row alive until control returns to the event loop;
            // hiding it stops it from showing beside the new rows until then.
            widget->hide();
            widget->deleteLater();
        }
        // Taking an entry out of the layout passes it to the caller, and deleting it leaves the
        // widget alone.
        delete entry;
    }
    m_rows.clear();
    m_separators = 0;
    for (const FileTranscriptionQueue::Item &item : items) {
        const QUuid id = item.id;
        // The callbacks are matched by position: copy, retry, remove, cancel. The last three share
        // a type, so swapping them would still compile. The captured reference names the queue
        // itself and stays valid after this function; the id is copied.
        auto *row = new TranscribeQueueRow(
            item, {m_services.copy, [&queue, id] { queue.retry(id); },
                   [&queue, id] { queue.remove(id); }, [&queue, id] { queue.cancel(id); }});
        m_rowList->addWidget(row);
        m_rows.append(row);
        // A separator follows each row but the last, so three files get two. The last is told by
        // its id, which relies on ids being unique.
        if (id != items.constLast().id) {
            m_rowList->addWidget(new GlassRowSeparator(50));
            ++m_separators;
        }
    }
    delete m_count;
    m_count =
        new GlassBadge(QString::number(items.size()), std::nullopt, GlassBadge::Tone::neutral);
    m_countSlot->layout()->addWidget(m_count);
    m_clear->setEnabled(hasFinishedItems);
    // Must precede fitDropZone(), which takes the queue panel's visibility as the sign that files
    // are queued.
    m_queuePanel->setVisible(!items.isEmpty());
    // For an empty queue this sets the 400 px default, which the fit below replaces with the
    // measured room; otherwise the 240 px stay.
    m_dropZone->setQueueEmpty(items.isEmpty());
    fitDropZone();
}

// Only looks on: the event is passed to the base class in every case.
bool TranscribeFileView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == scrollArea()->viewport() && event->type() == QEvent::Resize)
        fitDropZone();
    return ToolPage::eventFilter(watched, event);
}

void TranscribeFileView::fitDropZone()
{
    // Visibility relative to the page is asked for, so the answer is right even while the page
    // itself is not shown.
    if (m_queuePanel->isVisibleTo(this))
        return;
    // What the page holds besides the zone: its paddings, the panel's, the
    // refused files' line under the zone.
    const QLayout *panel = m_dropPanel->layout();
    // Adds up what the zone cannot have. With 60 px of paddings and margins in a 700 px viewport
    // the zone gets 640; a 20 px line with 14 px of spacing leaves 606.
    int others = verticalPadding();
    if (panel) {
        const QMargins margins = panel->contentsMargins();
        others += margins.top() + margins.bottom();
    }
    if (m_rejected) {
        // A wrapped line's height depends on its width; the zone's width stands in while the line
        // has none.
        const int width = m_rejected->width() > 0 ? m_rejected->width() : m_dropZone->width();
        others += (panel ? panel->spacing() : 0) + (m_rejected->hasHeightForWidth()
                                                        ? m_rejected->heightForWidth(width)
                                                        : m_rejected->sizeHint().height());
    }
    // The difference may be small or even negative; setQueueEmpty() raises it to what the zone's
    // content needs.
    m_dropZone->setQueueEmpty(true, scrollArea()->viewport()->height() - others);
}
