#include "UI/PointerBehindKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <iterator>

namespace {

bool isKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease;
}

// What the user does with the pointer, as against merely moving it.
bool isPointerAction(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

} // namespace

PointerBehindKeys::PointerBehindKeys(QObject *parent)
    : QObject(parent)
{
    m_bound.setSingleShot(true);
    m_bound.setTimerType(Qt::PreciseTimer);
    connect(&m_bound, &QTimer::timeout, this, &PointerBehindKeys::letGo);
    QCoreApplication::instance()->installEventFilter(this);
    QAccessible::installActivationObserver(this);
}

PointerBehindKeys::~PointerBehindKeys()
{
    QAccessible::removeActivationObserver(this);
}

int PointerBehindKeys::keysOut() const
{
    return int(std::count_if(m_line.begin(), m_line.end(),
                             [](const Entry &entry) { return !entry.pointer; }));
}

int PointerBehindKeys::pointerEventsHeld() const
{
    return int(m_line.size()) - keysOut();
}

bool PointerBehindKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (isKey(type)) {
        const auto &key = *static_cast<const QKeyEvent *>(event);
        if (!event->spontaneous()) {
            // The bridge posts its copy to the window the key came to.
            if (watched->isWindowType() && !keyCameBack(watched, key))
                moveToFront();
        } else if (watched->isWindowType()) {
            handKeyOn(watched, key);
            m_lastKey = event;
        } else if (event == m_lastKey) {
            // Its window forwards it to the focus: nothing took it.
            keyPassed();
        }
        return false;
    }
    if (!event->spontaneous() || !watched->isWindowType())
        return false;
    if (isPointerAction(type) || type == QEvent::MouseMove)
        return holdsPointer(watched, event);
    return false;
}

void PointerBehindKeys::accessibilityActiveChanged(bool active)
{
    // The bridge installs its filter as it comes up, after this call.
    if (active)
        moveToFront();
}

void PointerBehindKeys::handKeyOn(QObject *window, const QKeyEvent &key)
{
    // Keys a screen reader kept, or a blocked window never forwarded, go
    // once their bound has passed.
    dropExpiredKeys();
    Entry entry;
    entry.window = window;
    entry.type = key.type();
    entry.key = key.key();
    entry.scanCode = key.nativeScanCode();
    entry.virtualKey = key.nativeVirtualKey();
    entry.text = key.text();
    entry.expiry = QDeadlineTimer(bound, Qt::PreciseTimer);
    m_line.push_back(std::move(entry));
}

void PointerBehindKeys::keyPassed()
{
    m_lastKey = nullptr;
    // Nothing comes between a key's arrival and its window forwarding it.
    if (!m_line.empty() && !m_line.back().pointer)
        m_line.pop_back();
}

bool PointerBehindKeys::keyCameBack(QObject *window, const QKeyEvent &key)
{
    const auto match = std::find_if(m_line.begin(), m_line.end(), [&](const Entry &entry) {
        return !entry.pointer && entry.window == window && entry.type == key.type() &&
               entry.key == key.key() && entry.scanCode == key.nativeScanCode() &&
               entry.virtualKey == key.nativeVirtualKey() && entry.text == key.text();
    });
    // Until one of ours came back first in line, a copy may be of a key
    // the bridge took while it was ahead, the same as one of ours further on.
    if (match == m_line.end() || (match != m_line.begin() && !m_inStep)) {
        m_inStep = false;
        return false;
    }
    m_inStep = true;
    // The bridge answers in order: keys before this one were kept by a
    // screen reader, and the pointer events between them go before it.
    std::deque<Entry> before(std::make_move_iterator(m_line.begin()),
                             std::make_move_iterator(match));
    m_line.erase(m_line.begin(), std::next(match));
    for (const Entry &entry : before) {
        if (entry.pointer && entry.window)
            QCoreApplication::sendEvent(entry.window, entry.pointer.get());
    }
    // Those behind it go once it is delivered.
    scheduleDelivery();
    armBound();
    return true;
}

bool PointerBehindKeys::holdsPointer(QObject *window, QEvent *event)
{
    m_lastKey = nullptr;
    dropExpiredKeys();
    const bool pointerHeld = pointerEventsHeld() > 0;
    // A move alone may go ahead of a key; behind a held click it waits.
    if (m_line.empty() || (event->type() == QEvent::MouseMove && !pointerHeld))
        return false;
    Entry entry;
    entry.window = window;
    entry.pointer.reset(event->clone());
    m_line.push_back(std::move(entry));
    armBound();
    return true;
}

void PointerBehindKeys::dropExpiredKeys()
{
    std::erase_if(m_line,
                  [](const Entry &entry) { return !entry.pointer && entry.expiry.hasExpired(); });
    if (!m_line.empty() && m_line.front().pointer)
        scheduleDelivery();
}

void PointerBehindKeys::scheduleDelivery()
{
    if (m_deliveryQueued || m_line.empty() || !m_line.front().pointer)
        return;
    m_deliveryQueued = true;
    QMetaObject::invokeMethod(this, &PointerBehindKeys::deliverNext, Qt::QueuedConnection);
}

// One at a time, each from the event loop: a click that opens a menu runs
// a loop of its own, in which the release behind it must still arrive.
void PointerBehindKeys::deliverNext()
{
    m_deliveryQueued = false;
    if (m_line.empty() || !m_line.front().pointer)
        return;
    const Entry entry = std::move(m_line.front());
    m_line.pop_front();
    scheduleDelivery();
    armBound();
    if (entry.window)
        QCoreApplication::sendEvent(entry.window, entry.pointer.get());
}

// The bound passed with a key still out: whatever waits for it goes.
void PointerBehindKeys::letGo()
{
    dropExpiredKeys();
    armBound();
}

// Held pointer events wait no longer than the first key's bound.
void PointerBehindKeys::armBound()
{
    if (pointerEventsHeld() == 0)
        m_bound.stop();
    else if (!m_line.front().pointer)
        m_bound.start(std::max<qint64>(0, m_line.front().expiry.remainingTime()));
}

void PointerBehindKeys::moveToFront()
{
    if (m_frontQueued)
        return;
    m_frontQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_frontQueued = false;
            // Installing again puts it first.
            QCoreApplication::instance()->installEventFilter(this);
        },
        Qt::QueuedConnection);
}
