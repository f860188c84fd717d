#include "UI/Glass/GlassRow.h"

#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

GlassRow::GlassRow(const QString &title, std::optional<QString> subtitle,
                   std::optional<QString> systemImage, bool iconBadge, QWidget *trailing,
                   QWidget *parent)
    : QWidget(parent)
    , m_title(
          new GlassLabel(title, GlassFont::ui(14, QFont::Normal), GlassColor::textPrimary, this))
    , m_trailing(trailing)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(12);
    if (systemImage) {
        if (iconBadge) {
            m_icon = new GlassIconBadge(*systemImage, 32, std::nullopt, this);
        } else {
            m_icon = new GlassSymbolView(*systemImage, 18, GlassColor::icon, this);
            m_icon->setFixedWidth(28);
        }
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
    }

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->setContentsMargins(0, 6, 0, 6);
    m_title->setSingleLine(Qt::ElideRight);
    m_title->setShadow(0.25);
    text->addWidget(m_title);
    if (subtitle) {
        m_subtitle = new GlassLabel(*subtitle, GlassFont::ui(12, QFont::Normal),
                                    GlassColor::textSecondary, this);
        m_subtitle->setWrapping();
        m_subtitle->setShadow(0.25);
        text->addWidget(m_subtitle);
    }
    row->addLayout(text, 1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    setMinimumHeight(int(minimumHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setAccessibleName(subtitle ? title + QStringLiteral(", ") + *subtitle : title);
}
