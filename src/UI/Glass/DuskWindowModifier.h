#pragma once

#include "UI/Glass/WindowBackdropRole.h"

#include <QWidget>

class DuskBackground;

// The dark dressing of a window's root content: the selected backdrop edge
// to edge behind it, the kit's default text colour, face and accent.
class DuskWindowModifier : public QWidget
{
    Q_OBJECT

public:
    DuskWindowModifier(WindowBackdropRole role, bool extendsUnderTitleBar, QWidget *content,
                       QWidget *parent = nullptr);

    WindowBackdropRole role() const { return m_role; }
    bool extendsUnderTitleBar() const { return m_extendsUnderTitleBar; }
    DuskBackground *background() const { return m_background; }
    QWidget *content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    WindowBackdropRole m_role;
    bool m_extendsUnderTitleBar;
    DuskBackground *m_background;
    QWidget *m_content;
};

// The window properties of the dressing: dark and opaque, painted in the
// night colour. Idempotent; a window without a native handle is left alone.
namespace DuskWindowConfigurator {
void apply(QWidget *window);
// The dark palette every dressed window uses.
QPalette palette();
} // namespace DuskWindowConfigurator
