/*
 * Keeps an override-redirect window on top, shapes it and grabs input for it through Xlib. Changed
 * regions and each show lead to applyShapes(), which sends the shapes once the native window
 * exists. A grab ends in one of two ways: releaseKeys() gives it up quietly, or the event filter
 * notices its loss and loseKeys() reports it. Without an X11 display the X calls are skipped.
 */
#include "UI/Panels/FloatingPanel.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>

#include <xcb/xcb.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <vector>

namespace {

// Null without an application or on a platform other than X11, such as offscreen; each caller
// checks for it.
Display *x11Display()
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Turns logical into device pixels, cutting fractions off: at scale 1.5 a 5x5 rectangle at 3,3
// becomes 7x7 at 4,4. An empty region gives an empty list.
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

// Watches the X events Qt reads for the end of the panel's keyboard grab:
// the server sends the grab window a FocusOut of mode Grab when another
// window of this client takes the grab, and of mode Ungrab when the grab
// ends. Installed only while the panel holds the grab.
class FloatingPanelGrabWatch final : public QAbstractNativeEventFilter
{
public:
    FloatingPanelGrabWatch(FloatingPanel &panel, quint32 window)
        : m_panel(&panel)
        , m_window(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FloatingPanelGrabWatch() override
    {
        // The application object may already be gone when a panel is destroyed at exit.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7f) != XCB_FOCUS_OUT)
            return false;
        const auto *focus = static_cast<const xcb_focus_out_event_t *>(message);
        const bool grabEnded =
            focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB;
        // Detail Pointer tells the window under the pointer of a focus change elsewhere; it says
        // nothing about this window's grab.
        if (focus->event != m_window || !grabEnded || focus->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        // Not from inside the event dispatch: the panel may close on it.
        QMetaObject::invokeMethod(
            m_panel,
            [panel = m_panel] {
                if (panel)
                    panel->loseKeys();
            },
            Qt::QueuedConnection);
        // False in every case: the filter only watches, and Qt still handles the event.
        return false;
    }

private:
    QPointer<FloatingPanel> m_panel;
    quint32 m_window;
};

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
    // Needed for a panel that was already visible, which gets no show event here.
    applyShapes();
}

void FloatingPanel::orderOut()
{
    // Released before hiding, so the end of the grab is not reported as a loss.
    releaseKeys();
    hide();
}

void FloatingPanel::setInputRegion(const QRegion &region)
{
    if (region == m_input)
        return;
    m_input = region;
    applyShapes();
}

void FloatingPanel::setOutlineRegion(const QRegion &region)
{
    // An outline never set differs from an empty one, so a first call with an empty region is
    // stored too.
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
    // winId() would create the native window too early. Regions set before that stay in the
    // members, and showEvent() sends them.
    if (!display || !testAttribute(Qt::WA_WState_Created))
        return;
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase))
        return;
    const auto window = static_cast<Window>(winId());
    std::vector<XRectangle> rects = rectangles(m_input, devicePixelRatioF());
    // ShapeSet replaces the previous input shape as a whole; with no rectangles the window takes
    // no pointer input.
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

bool FloatingPanel::grabKeys()
{
    Display *display = x11Display();
    // The X server refuses a grab for a window that is not viewable.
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
    // Both grabs or none: if the keyboard is granted but the pointer is already grabbed elsewhere,
    // the keyboard is given back and the result is false.
    m_grabbed = keys == GrabSuccess;
    if (!m_grabbed || pointer != GrabSuccess) {
        XUngrabKeyboard(display, CurrentTime);
        XUngrabPointer(display, CurrentTime);
        m_grabbed = false;
    }
    XFlush(display);
    if (m_grabbed)
        m_grabWatch = std::make_unique<FloatingPanelGrabWatch>(*this, quint32(window));
    return m_grabbed;
}

void FloatingPanel::loseKeys()
{
    if (!m_grabbed)
        return;
    // Whatever holds the keyboard now is not ours to drop; a pointer grab
    // left over ends when the panel is hidden.
    m_grabbed = false;
    m_grabWatch.reset();
    // Emitted last, so a slot already sees hasKeys() false and may call grabKeys() again.
    Q_EMIT keysLost();
}

void FloatingPanel::releaseKeys()
{
    // Ungrabbing works for the whole client, so a panel without the keys must stop here or it
    // would end another panel's grab.
    if (!m_grabbed)
        return;
    m_grabbed = false;
    // The watch goes before the ungrab, whose own FocusOut would otherwise count as a loss.
    m_grabWatch.reset();
    if (Display *display = x11Display()) {
        XUngrabKeyboard(display, CurrentTime);
        XUngrabPointer(display, CurrentTime);
        XFlush(display);
    }
}

bool FloatingPanel::offersKeyGrabs()
{
    return x11Display() != nullptr;
}

bool FloatingPanel::hasCompositor()
{
    Display *display = x11Display();
    // Without X11 transparency is taken for granted.
    if (!display)
        return true;
    // A compositing manager owns a selection named after its screen, "_NET_WM_CM_S0" for screen 0;
    // no owner means none is running.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom atom = XInternAtom(display, name.constData(), False);
    return XGetSelectionOwner(display, atom) != None;
}
