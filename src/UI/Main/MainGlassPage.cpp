/*
 * Sets up a vertically scrolling page whose children stack from the top in a centred column, with
 * the content fading at the upper and lower edges. The placeholder is such a page holding one
 * panel with a badge and a title.
 */
#include "UI/Main/MainGlassPage.h"

#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/MainColumn.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MainGlassPage::MainGlassPage(int spacing, QWidget *parent)
    : PageScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Also needed by MainColumnFrame: it gives up right margin for a scroll bar only in an area
    // that resizes its widget. Without this the column would shift when the bar appears.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 16, 0, 28);
    m_column->setSpacing(spacing);
    m_column->setAlignment(Qt::AlignTop);
    auto *frame = new MainColumnFrame(content);
    frame->setAutoFillBackground(false);
    // The area takes ownership of the frame, which already owns the content.
    setWidget(frame);
    applyMainEdgeFade(this);
}

void MainGlassPage::addWidget(QWidget *child)
{
    m_column->addWidget(child);
}

PagePlaceholder::PagePlaceholder(const QString &symbol, const QString &title, QWidget *parent)
    : MainGlassPage(16, parent)
{
    auto *panel = new GlassPanel({22, 22, std::nullopt, Qt::AlignLeft, 12});
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new GlassIconBadge(symbol, 36, GlassColor::accent), 0, Qt::AlignVCenter);
    auto *name = new GlassLabel(title, GlassFont::face(QStringLiteral("Manrope-SemiBold"), 18),
                                GlassColor::textPrimary);
    row->addWidget(name, 1, Qt::AlignVCenter);
    panel->addRow(row);
    addWidget(panel);
    setAccessibleName(title);
}
