#pragma once

#include <QObject>

#include <chrono>

class ContinuousTimer;

// The "Skopiowano" state of a copy button: on at a copy, off two seconds
// later on the continuous clock. A copy while on keeps the first deadline.
class CopyConfirmation : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds duration{2};

    explicit CopyConfirmation(QObject *parent = nullptr);

    bool isOn() const { return m_on; }
    void confirm();
    // Off at once, as when the button leaves the screen.
    void reset();

Q_SIGNALS:
    void changed(bool on);

private:
    void set(bool on);

    ContinuousTimer *m_timer;
    bool m_on = false;
};
