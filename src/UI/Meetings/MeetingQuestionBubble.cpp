/*
 * Lays one question out as a raised glass bubble that a stretch pushes to the trailing edge.
 */
#include "UI/Meetings/MeetingQuestionBubble.h"

#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Meetings/MeetingViewKit.h"

#include <QBoxLayout>
#include <QLabel>

MeetingQuestionBubble::MeetingQuestionBubble(const QString &text, QWidget *parent)
    : QWidget(parent)
{
    QBoxLayout *layout = MeetingViewKit::row(6, this);
    // The fixed 48 px stays free even when long text uses up the stretch after it.
    layout->addSpacing(48);
    layout->addStretch(1);
    auto *bubble = new GlassSurfaceWidget(GlassSurfaceKind::raised,
                                          GlassShape::roundedRectangle(14), std::nullopt, false);
    QBoxLayout *inside = MeetingViewKit::row(0, bubble);
    inside->setContentsMargins(12, 8, 12, 8);
    m_label = MeetingViewKit::selectableText(text, GlassFont::ui(14, QFont::Normal),
                                             GlassColor::textPrimary);
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    inside->addWidget(m_label);
    // Maximum lets the bubble shrink below its hint but not grow past it, so spare width goes to
    // the stretch and a short question keeps a narrow bubble.
    bubble->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    layout->addWidget(bubble);
}
