#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Whether the desktop's accessibility bus is on, read on a worker thread
// (the reading is a blocking D-Bus call), and the request that opens the
// desktop's settings and, when the bus is still off some seconds later,
// suggests a relaunch. Changes no desktop setting. Main thread only.
class AccessibilityBusCheck : public QObject
{
    Q_OBJECT

public:
    using Reading = std::function<bool()>;
    using OpenSettings = std::function<bool()>;

    AccessibilityBusCheck(Reading reading, OpenSettings openSettings,
                          std::chrono::milliseconds relaunchHintDelay = std::chrono::seconds(5),
                          QObject *parent = nullptr);
    ~AccessibilityBusCheck() override;

    bool isEnabled() const { return m_enabled; }
    // False until the first reading came back.
    bool hasReading() const { return m_hasReading; }
    bool suggestsRelaunch() const { return m_suggestsRelaunch; }

    // Starts a reading unless one is under way.
    void refresh();
    // Opens the settings unless the bus is on, then reads again after the
    // hint delay; a later request replaces the pending check.
    void request();

Q_SIGNALS:
    void changed();

private:
    void read(bool afterRequest);
    void apply(bool enabled, bool afterRequest);

    Reading m_reading;
    OpenSettings m_openSettings;
    QTimer m_hint;
    bool m_enabled = false;
    bool m_hasReading = false;
    bool m_suggestsRelaunch = false;
    bool m_inFlight = false;
    // A reading is due as soon as the running one is back.
    bool m_readAgain = false;
    bool m_readAgainAfterRequest = false;
};
