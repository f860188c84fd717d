/*
 * Sets up a window's dark look and stacks its content over a DuskBackground. The modifier styles
 * itself in its constructor and the enclosing window whenever it is shown or reparented. The
 * background stays outside the layout, so resizeEvent sizes it by hand and keeps it lowest.
 */
#include "UI/Glass/DuskWindowModifier.h"

#include "UI/Glass/DuskBackground.h"
#include "UI/Glass/GlassTokens.h"

#include <QEvent>
#include <QVBoxLayout>

QPalette DuskWindowConfigurator::palette()
{
    QPalette p;
    const QColor text = GlassColor::textPrimary;
    // Active and inactive get the same colours, so the window does not change its look when it
    // loses focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, GlassColor::night);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Base, GlassColor::solidCard);
        p.setColor(group, QPalette::AlternateBase, GlassColor::solidPanel);
        p.setColor(group, QPalette::Button, GlassColor::solidPanel);
        p.setColor(group, QPalette::Highlight, GlassColor::accent);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, GlassColor::solidPanel);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, GlassColor::textTertiary);
        p.setColor(group, QPalette::Link, GlassColor::highlight);
    }
    // Disabled roles not set here keep the default palette's colours.
    p.setColor(QPalette::Disabled, QPalette::WindowText, GlassColor::textTertiary);
    p.setColor(QPalette::Disabled, QPalette::Text, GlassColor::textTertiary);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, GlassColor::textTertiary);
    p.setColor(QPalette::Disabled, QPalette::Window, GlassColor::night);
    return p;
}

void DuskWindowConfigurator::apply(QWidget *window)
{
    if (!window)
        return;
    window->setPalette(palette());
    window->setBackgroundRole(QPalette::Window);
    // Fills the window with the palette's night colour before its children paint, so areas not yet
    // covered match the backdrop.
    window->setAutoFillBackground(true);
    window->setAttribute(Qt::WA_TranslucentBackground, false);
}

DuskWindowModifier::DuskWindowModifier(WindowBackdropRole role, bool extendsUnderTitleBar,
                                       QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_role(role)
    , m_extendsUnderTitleBar(extendsUnderTitleBar)
    , m_background(new DuskBackground(role, true, this))
    , m_content(content)
{
    // Set here too, so the content inherits palette and font before any window is configured.
    setPalette(DuskWindowConfigurator::palette());
    setFont(GlassFont::ui(14, QFont::Normal));
    auto *layout = new QVBoxLayout(this);
    // The window manager draws the title bar on X11, so content always starts below it.
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the content a child of this widget, a sibling of the background; lowering
    // the background afterwards keeps it beneath.
    layout->addWidget(content);
    m_background->lower();
}

bool DuskWindowModifier::event(QEvent *event)
{
    // Either event can mean a different top-level window, so window() is looked up anew. Applying
    // it again to the same window sets the same values.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        DuskWindowConfigurator::apply(window());
    return QWidget::event(event);
}

void DuskWindowModifier::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    m_background->lower();
}
