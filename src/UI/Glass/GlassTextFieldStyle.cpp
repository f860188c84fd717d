#include "UI/Glass/GlassTextFieldStyle.h"

#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassTokens.h"

#include <QPainter>

void GlassTextFieldStyle::applyPlainField(QLineEdit *field)
{
    field->setFrame(false);
    field->setFont(GlassFont::ui(14, QFont::Normal));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, GlassColor::textPrimary);
    palette.setColor(QPalette::PlaceholderText, GlassColor::textTertiary);
    palette.setColor(QPalette::Highlight, withOpacity(GlassColor::accent, 0.7));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    field->setPalette(palette);
    field->setAutoFillBackground(false);
}

GlassTextField::GlassTextField(const QString &placeholder, QWidget *parent)
    : QLineEdit(parent)
{
    GlassTextFieldStyle::applyPlainField(this);
    setPlaceholderText(placeholder);
    setTextMargins(12 - 2, 0, 12 - 2, 0); // the line edit keeps 2 points of its own
    setMinimumHeight(32);
}

QSize GlassTextField::sizeHint() const
{
    return {QLineEdit::sizeHint().width(), 32};
}

QSize GlassTextField::minimumSizeHint() const
{
    return {40, 32};
}

void GlassTextField::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const GlassShape shape = GlassShape::roundedRectangle(12);
        painter.fillPath(shape.path(rect()), whiteAt(0.06));
        painter.fillPath(shape.path(rect()), blackAt(0.06));
    }
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    GlassSurface::paintRim(painter, rect(), GlassShape::roundedRectangle(12),
                           GlassColor::rim(0.06, 0.16));
}
