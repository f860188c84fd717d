/*
 * Places an optional symbol, the title and optional trailing content in one horizontal box, all
 * fixed at construction. The title is the only stretching item, so it absorbs spare width and is
 * the part that gets cut when space runs out.
 */
#include "UI/Glass/GlassSectionHeader.h"

#include "UI/Glass/GlassAccessibility.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"

#include <QHBoxLayout>

GlassSectionHeader::GlassSectionHeader(const QString &title, std::optional<QString> systemImage,
                                       QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_title(new GlassLabel(title, GlassFont::display(15, QFont::DemiBold),
                             GlassColor::textPrimary, this))
{
    // Before anything asks for this widget's accessible interface.
    GlassAccessibility::install();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (systemImage) {
        m_symbol = new GlassSymbolView(*systemImage, 16, GlassColor::icon, this);
        // A fixed width starts the titles of all headers with a symbol at the same place.
        m_symbol->setFixedWidth(22);
        row->addWidget(m_symbol);
    }
    m_title->setSingleLine(Qt::ElideRight);
    m_title->setShadow(0.25);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(m_title, 1);
    // The 10-point spacing keeps more than the 8 points the title must leave.
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    // The full title is announced even when the visible one is cut.
    setAccessibleName(title);
}
