/*
 * Draws a speaker's name as a tinted capsule and, when a rename callback is given, opens a small
 * popup form to change it. A click runs openForm(), which places the form above the chip; the form
 * hands the trimmed name back through a callback that reaches the chip's own rename function. The
 * form has no parent and deletes itself on closing, so chip and form watch each other through
 * QPointer. The chip does not change its own label or name: it passes the new one on.
 */
#include "UI/Meetings/MeetingSpeakerChip.h"

#include "UI/Glass/GlassAccessibility.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Meetings/MeetingViewKit.h"

#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace {

constexpr double chipHeight = 20;
constexpr double padding = 9;
constexpr double dot = 6;

QFont chipFont()
{
    return GlassFont::ui(11, QFont::DemiBold);
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

MeetingSpeakerNameForm::MeetingSpeakerNameForm(const QString &name,
                                               std::function<void(const QString &)> onSave,
                                               QWidget *parent)
    : QWidget(parent, Qt::Popup)
    , m_onSave(std::move(onSave))
    , m_field(new GlassTextField(tr("Imię")))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The window is a rectangle with a rounded card painted in it; without this its corners would
    // show as an opaque background.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(260);
    QBoxLayout *layout = MeetingViewKit::column(10, this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(new GlassLabel(tr("Kto to mówi?"), GlassFont::display(15, QFont::DemiBold),
                                     GlassColor::textPrimary));
    m_field->setText(name);
    m_field->setAccessibleName(tr("Imię"));
    layout->addWidget(m_field);
    QBoxLayout *buttons = MeetingViewKit::row(8);
    buttons->addStretch(1);
    auto *cancel = new GlassButton(tr("Anuluj"),
                                   GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral));
    auto *save = new GlassButton(tr("Zapisz"),
                                 GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::accent));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    connect(cancel, &QAbstractButton::clicked, this, &QWidget::close);
    connect(save, &QAbstractButton::clicked, this, &MeetingSpeakerNameForm::save);
    connect(m_field, &QLineEdit::returnPressed, this, &MeetingSpeakerNameForm::save);
    // Runs when control is back in the event loop, by which time openForm() has shown the popup
    // and the field can take the focus.
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
        if (field)
            field->setFocus(Qt::PopupFocusReason);
    });
}

void MeetingSpeakerNameForm::save()
{
    const QString name = m_field->text().trimmed();
    // The callback is taken out and cleared before closing, so a second save() on the same form
    // delivers nothing. Closing comes first, so the callback runs with the popup already gone and
    // uses just the two local values. An empty name is passed on too: a field with nothing but
    // spaces saves "".
    auto onSave = m_onSave;
    m_onSave = nullptr;
    close();
    if (onSave)
        onSave(name);
}

void MeetingSpeakerNameForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MeetingSpeakerNameForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in on each side puts the 1 px outline on pixel centres, so it is drawn sharp
    // and not cut off at the window's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(path, QColor(0x1C, 0x22, 0x2C, 245));
    painter.setPen(QPen(whiteAt(0.14), 1));
    painter.drawPath(path);
}

MeetingSpeakerChip::MeetingSpeakerChip(const QString &label, std::optional<int> slot,
                                       const QString &name,
                                       std::function<void(const QString &)> rename, QWidget *parent)
    : QAbstractButton(parent)
    , m_slot(slot)
    , m_name(name)
    , m_rename(std::move(rename))
{
    // A chip that renames nothing is a label to assistive technologies.
    GlassAccessibility::registerClass("MeetingSpeakerChip", [](QWidget *widget) {
        return static_cast<MeetingSpeakerChip *>(widget)->isEditable()
                   ? nullptr
                   : static_cast<QAccessibleInterface *>(
                         new QAccessibleWidget(widget, QAccessible::StaticText));
    });
    setText(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_rename) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(tr("Zmień nazwę mówcy"));
        connect(this, &QAbstractButton::clicked, this, &MeetingSpeakerChip::openForm);
    } else {
        // With nothing to rename the chip takes no focus, and the mouse passes through it to the
        // widget below.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// No slot means the user's own colour. Slots beyond the table start over, so with five tints slot
// 7 gets tint 2; the second modulo keeps the index inside the table for a negative slot too. The
// table must not be empty.
QColor MeetingSpeakerChip::color(std::optional<int> slot)
{
    if (!slot)
        return GlassColor::speakerMe;
    const auto &tints = GlassColor::speakerTints;
    return tints.at(((*slot % tints.size()) + tints.size()) % tints.size());
}

void MeetingSpeakerChip::openForm()
{
    // m_form turns null by itself once the closed form is deleted, so this blocks a second form
    // while one exists and lets the chip open a new one later.
    if (!m_rename || m_form)
        return;
    // The chip may be deleted while the form is still open, for example when its transcript row
    // scrolls far out of view; the name is then dropped.
    QPointer<MeetingSpeakerChip> chip(this);
    m_form = new MeetingSpeakerNameForm(m_name, [chip](const QString &name) {
        if (chip && chip->m_rename)
            chip->m_rename(name);
    });
    // The size has to be settled before it is used for the position. For a chip whose top centre
    // is at (400, 300) and a form of 260 by 150, the form goes to x 400 - 130 = 270 and y 300 -
    // 150 - 6 = 144.
    m_form->adjustSize();
    const QPoint anchor = mapToGlobal(QPoint(width() / 2, 0));
    m_form->move(anchor.x() - m_form->width() / 2, anchor.y() - m_form->height() - 6);
    m_form->show();
}

QSize MeetingSpeakerChip::sizeHint() const
{
    const QFontMetricsF metrics(chipFont());
    // Padding on both sides, the dot and a 6 px gap make 30 px beside the text, so text 42.3 px
    // wide gives 73. paintEvent() starts the text at 21 and leaves it the width less 30; change
    // both together or the name is cut.
    return QSize(qCeil(padding * 2 + dot + 6 + metrics.horizontalAdvance(text())), chipHeight);
}

void MeetingSpeakerChip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MeetingSpeakerChip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MeetingSpeakerChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = color(m_slot);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    // A chip without a slot gets a much denser fill and rim and a white dot, since a dot in its
    // own tint would hardly show on that fill.
    painter.fillPath(capsule, withAlpha(tint, m_slot ? 0.18 : 0.55));
    if (m_rename && m_hovered)
        painter.fillPath(capsule, whiteAt(0.08));
    painter.setPen(QPen(withAlpha(tint, m_slot ? 0.45 : 0.80), 1));
    painter.drawPath(capsule);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_slot ? tint : whiteAt(0.90));
    painter.drawEllipse(QRectF(padding, (height() - dot) / 2, dot, dot));
    painter.setFont(chipFont());
    painter.setPen(whiteAt(0.95));
    painter.drawText(QRectF(padding + dot + 6, 0, width() - padding * 2 - dot - 6, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}
