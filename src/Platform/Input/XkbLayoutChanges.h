#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

#include <memory>

class QSocketNotifier;
struct _XDisplay;

// Tells when the display's keyboard layout changes: a new layout list or
// keymap (setxkbmap, the desktop's keyboard settings) or a switch to
// another group. A burst of such events is told once, when it has been
// quiet for `quietInterval`. Main thread; a connection of its own, read on
// the event loop.
class XkbLayoutChanges : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds quietInterval{150};

    explicit XkbLayoutChanges(QObject *parent = nullptr);
    ~XkbLayoutChanges() override;

    // False without a display or its keyboard extension: nothing is told.
    bool isWatching() const { return m_display != nullptr; }

Q_SIGNALS:
    void changed();

private:
    void readEvents();

    _XDisplay *m_display = nullptr;
    int m_eventBase = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_burst;
};
