#pragma once

#include <QAccessible>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>

class QKeyEvent;

// Keeps clicks behind the keys typed before them. With the accessibility
// bus on, Qt's bridge takes each key as it comes, asks the bus whether a
// screen reader wants it, and posts it back to its window when the answer
// comes; clicks, the wheel and touches pass straight on. A click right after
// a key moved the focus first, and the key landed in the field clicked.
//
// Installed on the application ahead of the bridge, this holds the pointer
// events that come while a key typed before them is still out, and delivers
// them in order once it is back, or after `bound`, so that a key a screen
// reader keeps never stops the pointer. The bridge installs its filter again
// whenever a listener joins the bus, which puts it ahead: this moves back to
// the front when accessibility comes on and whenever a key comes back that
// it never saw go.
class PointerBehindKeys : public QObject, private QAccessible::ActivationObserver
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds bound{300};

    // Installs itself on the application.
    explicit PointerBehindKeys(QObject *parent = nullptr);
    ~PointerBehindKeys() override;
    PointerBehindKeys(const PointerBehindKeys &) = delete;
    PointerBehindKeys &operator=(const PointerBehindKeys &) = delete;

    // Keys handed on and not back yet; pointer events held behind them.
    int keysOut() const;
    int pointerEventsHeld() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One key handed on, or one pointer event held, in the order they came.
    struct Entry
    {
        QPointer<QObject> window;
        // Set for a held pointer event.
        std::unique_ptr<QEvent> pointer;
        // Of a key: what the bridge's copy repeats.
        QEvent::Type type = QEvent::None;
        int key = 0;
        quint32 scanCode = 0;
        quint32 virtualKey = 0;
        QString text;
        QDeadlineTimer expiry;
    };

    void accessibilityActiveChanged(bool active) override;
    void handKeyOn(QObject *window, const QKeyEvent &key);
    void keyPassed();
    bool keyCameBack(QObject *window, const QKeyEvent &key);
    bool holdsPointer(QObject *window, QEvent *event);
    void dropExpiredKeys();
    void deliverNext();
    void scheduleDelivery();
    void letGo();
    void armBound();
    void moveToFront();

    std::deque<Entry> m_line;
    // The key last handed on, while its window may still forward it: seen
    // again, the bridge let it through.
    const QEvent *m_lastKey = nullptr;
    // Whether the bridge's copies answer our own keys in step.
    bool m_inStep = true;
    QTimer m_bound;
    bool m_deliveryQueued = false;
    bool m_frontQueued = false;
};
