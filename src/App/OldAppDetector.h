#pragma once

#include <QObject>

// Looks for another dictation application that holds the same shortcut.
// The scan of running applications belongs to the desktop integration; this
// is where the state keeps it. Main thread only.
class OldAppDetector : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual ~OldAppDetector() override = default;

    bool isRunning() const { return m_isRunning; }

    // One scan now.
    virtual void refresh() {}
    // Follows applications starting and quitting from now on.
    virtual void start() {}

Q_SIGNALS:
    void isRunningChanged();

protected:
    bool m_isRunning = false;
};
