/*
 * Pairs a single-line label with an optional chevron in a horizontal box. The label holds the only
 * copy of the text, so setText and text both go through it, while the chevron is chosen once at
 * construction.
 */
#include "UI/Glass/GlassRowValue.h"

#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"

#include <QHBoxLayout>

GlassRowValue::GlassRowValue(const QString &text, Chevron chevron, QWidget *parent)
    : QWidget(parent)
    , m_label(
          new GlassLabel(text, GlassFont::ui(13, QFont::Normal), GlassColor::textSecondary, this))
    , m_chevron(chevron)
{
    // Clicks on the value fall through to the widget behind it, children included.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_label->setSingleLine(Qt::ElideMiddle);
    m_label->setShadow(0.25);
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_label, 1);
    if (chevron != Chevron::none) {
        const bool down = chevron == Chevron::down;
        m_chevronView = new GlassSymbolView(
            down ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 12,
            down ? GlassColor::textSecondary : GlassColor::textTertiary, this);
        row->addWidget(m_chevronView, 0, Qt::AlignVCenter);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GlassRowValue::setText(const QString &text)
{
    m_label->setText(text);
    // A new text can change the preferred width, so the surrounding layout has to measure again.
    updateGeometry();
}

QString GlassRowValue::text() const
{
    return m_label->text();
}
