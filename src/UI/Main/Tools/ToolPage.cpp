/*
 * Stacks an optional header over a scroll area that holds the page's sections. The header stays
 * outside the scroll area, so it keeps its place while the sections move. The constructor ends the
 * section column with a stretch, and addSection inserts above it, which keeps a short page's
 * sections at the top.
 */
#include "UI/Main/Tools/ToolPage.h"

#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/MainColumn.h"
#include "UI/Main/PageScrollArea.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

// m_sections is built on m_sectionsWidget, so the widget has to stay declared before the layout.
ToolPage::ToolPage(std::optional<QString> subtitle, QWidget *accessory, QWidget *parent)
    : QWidget(parent)
    , m_scroll(new PageScrollArea(this))
    , m_sectionsWidget(new QWidget)
    , m_sections(new QVBoxLayout(m_sectionsWidget))
{
    // Child widgets that set no text colour of their own inherit these.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, GlassColor::textPrimary);
    palette.setColor(QPalette::Text, GlassColor::textPrimary);
    setPalette(palette);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // With neither a subtitle nor an accessory there is no header at all: m_header and m_subtitle
    // stay null, and callers of their getters must allow for that.
    if (subtitle || accessory) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(16);
        if (subtitle) {
            m_subtitle = new GlassLabel(*subtitle, GlassFont::ui(14, QFont::Normal),
                                        GlassColor::textPrimary, row);
            m_subtitle->setWrapping();
            m_subtitle->setShadow(0.35, 6, 1);
            rowLayout->addWidget(m_subtitle, 1, Qt::AlignVCenter);
        } else {
            // Without a subtitle this pushes the accessory to the trailing side, where it also
            // stands when there is one.
            rowLayout->addStretch(1);
        }
        if (accessory)
            rowLayout->addWidget(accessory, 0, Qt::AlignVCenter);
        row->setMinimumHeight(36);
        m_header = new MainColumnFrame(row, this);
        page->addWidget(m_header);
    }

    m_sections->setContentsMargins(0, 16, 0, 28);
    m_sections->setSpacing(20);
    m_sections->addStretch(1);
    auto *column = new MainColumnFrame(m_sectionsWidget);
    column->setAutoFillBackground(false);
    m_scroll->setWidget(column);
    // Lets the column follow the viewport's width, so text wraps to it; the horizontal scroll bar
    // is switched off below.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column->setAttribute(Qt::WA_TranslucentBackground);
    applyMainEdgeFade(m_scroll);
    page->addWidget(m_scroll, 1);
}

// Read from the layout rather than repeated as a number, so it follows the margins set in the
// constructor: 16 + 28 = 44.
int ToolPage::verticalPadding() const
{
    const QMargins margins = m_sections->contentsMargins();
    return margins.top() + margins.bottom();
}

void ToolPage::addSection(QWidget *section)
{
    // Sections go above the closing stretch.
    m_sections->insertWidget(m_sections->count() - 1, section);
}
