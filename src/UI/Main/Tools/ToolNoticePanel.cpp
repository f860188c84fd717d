/*
 * Lays out a badge beside a column of title, message and action buttons in a tinted panel. The
 * constructor leaves the action row with nothing but a closing stretch; addAction then fills it
 * one button at a time.
 */
#include "UI/Main/Tools/ToolNoticePanel.h"

#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ToolNoticePanel::ToolNoticePanel(const QString &title, const QString &message,
                                 const QString &systemImage, QWidget *parent)
    : GlassPanel({16, 28, withOpacity(GlassColor::warning, 0.1), Qt::AlignLeft, 14}, parent)
    , m_actions(new QHBoxLayout)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(new GlassIconBadge(systemImage, 34, GlassColor::warning, this), 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    auto *titleLabel = new GlassLabel(title, GlassFont::display(15, QFont::DemiBold),
                                      GlassColor::textPrimary, this);
    titleLabel->setWrapping();
    text->addWidget(titleLabel);
    auto *messageLabel =
        new GlassLabel(message, GlassFont::ui(12, QFont::Normal), GlassColor::textSecondary, this);
    messageLabel->setWrapping();
    text->addWidget(messageLabel);
    m_actions->setSpacing(8);
    m_actions->setContentsMargins(0, 6, 0, 0);
    // Takes up the spare width, which keeps the buttons together at the leading side. addAction
    // counts on it being the last item.
    m_actions->addStretch(1);
    text->addLayout(m_actions);
    row->addLayout(text, 1);
    addRow(row);
}

// The button belongs to the panel; the returned pointer is for adjusting it. An empty action is
// allowed and makes a click do nothing.
GlassButton *ToolNoticePanel::addAction(const QString &title, std::function<void()> action)
{
    auto *button = new GlassButton(title,
                                   {GlassButtonStyle::Kind::neutral, GlassButtonStyle::Size::small,
                                    GlassButtonStyle::Shape::capsule, false},
                                   this);
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    // Inserts before the stretch, so buttons stand in the order they were added: the first goes in
    // at index 0, the second at index 1.
    m_actions->insertWidget(m_actions->count() - 1, button);
    return button;
}
