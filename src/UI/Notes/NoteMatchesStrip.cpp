/*
 * Lays out a fixed label and a row of chips, one per note handed in, that scrolls sideways with no
 * bars shown. setNotes replaces the chips, and the hidden horizontal bar's range follows their
 * total width. The bar's signals and the viewport's resizes lead to refreshFade, which keeps the
 * faded ends in step with what is scrolled out of sight. The event filter turns wheel events over
 * the viewport into moves of that bar, and a click on a chip passes its note's id to the callback
 * given at construction.
 */
#include "UI/Notes/NoteMatchesStrip.h"

#include "Notes/NoteTitles.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTokens.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

NoteMatchesStrip::NoteMatchesStrip(std::function<void(QUuid)> onOpen, QWidget *parent)
    : QWidget(parent)
    , m_onOpen(std::move(onOpen))
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    auto *label = new GlassLabel(tr("Także w notatkach:"), GlassFont::ui(12, QFont::Normal),
                                 GlassColor::textSecondary, this);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    outer->addWidget(label);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *chipsHost = new QWidget(scroll);
    m_row = new QHBoxLayout(chipsHost);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    // This stretch must stay the last item: it packs a few chips to the left, and setNotes inserts
    // in front of it.
    m_row->addStretch(1);
    scroll->setWidget(chipsHost);
    // The scroll area fills the widget it is given; the strip shows the page behind.
    chipsHost->setAutoFillBackground(false);
    const int chipHeight = int(GlassButtonStyle::metrics(GlassButtonStyle::Size::small).height);
    scroll->setFixedHeight(chipHeight);
    outer->addWidget(scroll, 1);
    scroll->viewport()->installEventFilter(this);
    QScrollBar *bar = scroll->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &NoteMatchesStrip::refreshFade);
    // The range counts as well as the value: new chips can hide an end while the bar stands still.
    connect(bar, &QScrollBar::rangeChanged, this, &NoteMatchesStrip::refreshFade);

    setAccessibleName(tr("Także w notatkach"));
}

bool NoteMatchesStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // A swipe moves by its pixels, a wheel's notch (120) by as many.
            const QPoint step =
                wheel->pixelDelta().isNull() ? wheel->angleDelta() : wheel->pixelDelta();
            // Sideways movement wins over vertical. A notch of (0, -120) gives -120, so a bar at
            // 40 moves to 160, or to its maximum if that is less.
            const int delta = step.x() != 0 ? step.x() : step.y();
            QScrollBar *bar = m_scroll->horizontalScrollBar();
            if (bar->maximum() > 0 && delta != 0) {
                bar->setValue(bar->value() - delta);
                // Swallowed even when the bar already stands at its end; a row that fits whole
                // lets the event pass on.
                return true;
            }
        } else if (event->type() == QEvent::Resize) {
            refreshFade();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NoteMatchesStrip::refreshFade()
{
    const QScrollBar *bar = m_scroll->horizontalScrollBar();
    m_fadesStart = bar->value() > bar->minimum();
    m_fadesEnd = bar->value() < bar->maximum();
    const double width = std::max(1, m_scroll->width());
    // Under 84 points (3 × 28) two fades would leave less than a third of the row at full
    // strength, so none is drawn. The two flags still tell which ends hide chips.
    if (!(m_fadesStart || m_fadesEnd) || width < 3 * fadeWidth) {
        m_scroll->setGraphicsEffect(nullptr);
        return;
    }
    QLinearGradient mask(0, 0, width, 0);
    // Only the mask's alpha counts: black shows, transparent hides. At a width of 280 the inner
    // stops fall at 0.1 and 0.9.
    mask.setColorAt(0, m_fadesStart ? Qt::transparent : Qt::black);
    mask.setColorAt(fadeWidth / width, Qt::black);
    mask.setColorAt(1 - fadeWidth / width, Qt::black);
    mask.setColorAt(1, m_fadesEnd ? Qt::transparent : Qt::black);
    // The widget owns its effect and deletes it when the effect is set to null, so it is looked up
    // each time rather than kept in a field.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_scroll->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_scroll);
        m_scroll->setGraphicsEffect(effect);
    }
    effect->setOpacityMask(mask);
}

QString NoteMatchesStrip::chipSymbol(const NoteRecord &note)
{
    return note.audioFileName ? QStringLiteral("waveform") : QStringLiteral("note.text");
}

void NoteMatchesStrip::setNotes(const QList<NoteRecord> &notes)
{
    // Deleting a chip also takes it out of the layout, which leaves just the stretch.
    qDeleteAll(m_chips);
    m_chips.clear();
    // The button style's own font, so the cut matches what is drawn.
    const QFontMetricsF metrics(GlassFont::face(QStringLiteral("Inter-Medium"), 14));
    for (const NoteRecord &note : notes) {
        const QString title = displayTitle(note);
        auto *chip = new GlassButton(
            metrics.elidedText(title, Qt::ElideRight, maximumTitleWidth), chipSymbol(note),
            GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), m_row->parentWidget());
        chip->setSymbolMetrics(10, 5);
        chip->setToolTip(tr("Otwórz notatkę"));
        // The whole title, since the visible one may be cut.
        chip->setAccessibleName(title);
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Copied, because the click comes long after the loop's reference to the note is gone.
        const QUuid id = note.id;
        connect(chip, &QAbstractButton::clicked, this, [this, id] {
            if (m_onOpen)
                m_onOpen(id);
        });
        // The last index is the stretch's: the first chip goes in at 0, the next at 1, so the
        // given order holds.
        m_row->insertWidget(m_row->count() - 1, chip);
        m_chips.append(chip);
    }
}
