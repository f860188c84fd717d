/*
 * Sets up a wrapping label whose size policy declares height-for-width, so that a layout asks how
 * tall the text is at the width it gets.
 */
#include "UI/Main/Tools/ToolCaption.h"

#include "UI/Glass/GlassTokens.h"

ToolCaption::ToolCaption(const QString &text, QWidget *parent)
    : GlassLabel(text, GlassFont::ui(12, QFont::Normal), GlassColor::textSecondary, parent)
{
    setWrapping();
    setLineSpacing(2);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum));
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}
