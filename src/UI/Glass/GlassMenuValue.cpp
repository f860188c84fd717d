/*
 * Shows a current value as a button that opens a menu when clicked. A child label filling the
 * whole button draws the value and gives the size hint, so the button itself paints only a focus
 * outline. Choosing an entry changes nothing here until setValue is called.
 */
#include "UI/Glass/GlassMenuValue.h"

#include "UI/Glass/GlassRowValue.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Glass/PopupPlacement.h"

#include <QPainter>

GlassMenuValue::GlassMenuValue(const QString &value, QWidget *parent)
    : QAbstractButton(parent)
    , m_label(new GlassRowValue(value, GlassRowValue::Chevron::down, this))
    , m_menu(new QMenu(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(value);
    connect(this, &QAbstractButton::clicked, this, &GlassMenuValue::popUp);
}

void GlassMenuValue::setValue(const QString &value)
{
    m_label->setText(value);
    setAccessibleName(value);
    updateGeometry();
}

QString GlassMenuValue::value() const
{
    return m_label->text();
}

QSize GlassMenuValue::sizeHint() const
{
    return m_label->sizeHint();
}

void GlassMenuValue::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_label->setGeometry(rect());
}

void GlassMenuValue::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(GlassColor::highlight, 0.6), 1));
    // The one-pixel pen is centred on its path, so the half-pixel inset keeps the outline inside
    // the widget and on whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void GlassMenuValue::popUp()
{
    if (m_menu->isEmpty())
        return;
    PopupPlacement::popUp(*m_menu, *this);
}
