#pragma once

class QPainter;

// A widget that draws what lies behind a window's content (a backdrop, a
// glass surface) and can draw it again onto any painter, in its own
// coordinates and without its children: overlays that show the backdrop
// over content paint it this way, as QWidget::render would walk the whole
// window on every call.
class BackdropPainting
{
public:
    virtual void paintBackdrop(QPainter &painter) = 0;

protected:
    ~BackdropPainting() = default;
};
