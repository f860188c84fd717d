/*
 * A frameless tool window that stays on top and does not take the focus. Two regions, kept in
 * widget coordinates, decide where it accepts the pointer and, without a compositor, which part of
 * it exists on screen; applyShapes() sends them to the X server. Since the panel gets no focus,
 * grabKeys() takes the keyboard and pointer for a while, and m_grabbed records that releaseKeys()
 * has something to give back.
 */
#include "Platform/Panels/FloatingPanel.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <vector>

namespace {

// Null before the application object exists, after it is gone, and on platforms other than X11;
// callers then skip their X calls.
Display *x11Display()
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Qt's regions are in device-independent pixels, X shapes in physical ones: at scale 1.5 a
// rectangle of 10 by 20 becomes 15 by 30. Fractions are cut off.
std::vector<XRectangle> rectangles(const QRegion &region, qreal scale)
{
    std::vector<XRectangle> out;
    for (const QRect &rect : region) {
        out.push_back({short(rect.x() * scale), short(rect.y() * scale),
                       static_cast<unsigned short>(rect.width() * scale),
                       static_cast<unsigned short>(rect.height() * scale)});
    }
    return out;
}

} // namespace

// Bypassing the window manager means that it neither places nor stacks the panel, so orderFront()
// raises it itself.
FloatingPanel::FloatingPanel(const QString &objectName, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
{
    setObjectName(objectName);
    setWindowTitle(objectName);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

FloatingPanel::~FloatingPanel()
{
    releaseKeys();
}

void FloatingPanel::orderFront()
{
    if (!isVisible())
        show();
    raise();
    applyShapes();
}

void FloatingPanel::orderOut()
{
    // Before hiding: the server ends a grab whose window is no longer viewable, and m_grabbed
    // would then claim one that is gone.
    releaseKeys();
    hide();
}

// May be called before the panel is first shown: the region is stored, and showEvent() applies it.
void FloatingPanel::setInputRegion(const QRegion &region)
{
    if (region == m_input)
        return;
    m_input = region;
    applyShapes();
}

void FloatingPanel::setOutlineRegion(const QRegion &region)
{
    if (m_outline == region)
        return;
    m_outline = region;
    applyShapes();
}

void FloatingPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyShapes();
}

void FloatingPanel::applyShapes()
{
    Display *display = x11Display();
    // winId() would create the native window as a side effect, so a panel that has none yet is
    // left alone.
    if (!display || !testAttribute(Qt::WA_WState_Created))
        return;
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase))
        return;
    const auto window = static_cast<Window>(winId());
    std::vector<XRectangle> rects = rectangles(m_input, devicePixelRatioF());
    // Sets the input shape outright. An empty region sends no rectangles, and the pointer then
    // passes through the whole panel to what lies beneath.
    XShapeCombineRectangles(display, window, ShapeInput, 0, 0, rects.data(), int(rects.size()),
                            ShapeSet, Unsorted);
    // Without a compositor the transparent margins would paint black.
    if (!hasCompositor()) {
        std::vector<XRectangle> outline = rectangles(outlineRegion(), devicePixelRatioF());
        XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, outline.data(),
                                int(outline.size()), ShapeSet, Unsorted);
    }
    XFlush(display);
}

// Takes both grabs or neither. The panel must be visible, as the server refuses a grab on a window
// that is not viewable.
bool FloatingPanel::grabKeys()
{
    Display *display = x11Display();
    if (!display || !isVisible())
        return false;
    const auto window = static_cast<Window>(winId());
    // Owner events: our own windows get their events as usual; keys and
    // clicks meant for any other window come here.
    const int keys =
        XGrabKeyboard(display, window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer =
        XGrabPointer(display, window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    m_grabbed = keys == GrabSuccess;
    // One of the two may have succeeded, for instance the keyboard while another program holds the
    // pointer. Ungrabbing both undoes it; ungrabbing what is not held does nothing.
    if (!m_grabbed || pointer != GrabSuccess) {
        XUngrabKeyboard(display, CurrentTime);
        XUngrabPointer(display, CurrentTime);
        m_grabbed = false;
    }
    XFlush(display);
    return m_grabbed;
}

// Does nothing without a grab, so hiding and destroying the panel can both call it.
void FloatingPanel::releaseKeys()
{
    if (!m_grabbed)
        return;
    m_grabbed = false;
    if (Display *display = x11Display()) {
        XUngrabKeyboard(display, CurrentTime);
        XUngrabPointer(display, CurrentTime);
        XFlush(display);
    }
}

bool FloatingPanel::hasCompositor()
{
    Display *display = x11Display();
    if (!display)
        return true;
    // A compositing manager owns a selection named after its screen, "_NET_WM_CM_S0" for screen 0;
    // no owner means no compositor.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom atom = XInternAtom(display, name.constData(), False);
    return XGetSelectionOwner(display, atom) != None;
}
