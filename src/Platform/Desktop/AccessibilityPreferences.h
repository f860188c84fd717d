#pragma once

#include <QObject>

#include <optional>

// The desktop's "reduce motion" and "reduce transparency" wishes, read once
// from the desktop settings where it has them. VELMORA_REDUCE_MOTION and
// VELMORA_REDUCE_TRANSPARENCY ("1" or "0") override the desktop, so test
// runs do not depend on the machine.
class AccessibilityPreferences : public QObject
{
    Q_OBJECT

public:
    struct Values
    {
        bool reduceMotion = false;
        bool reduceTransparency = false;
        bool operator==(const Values &) const = default;
    };

    // The process-wide preferences, resolved on first use.
    static AccessibilityPreferences &system();

    explicit AccessibilityPreferences(Values values, QObject *parent = nullptr);

    bool reduceMotion() const { return m_values.reduceMotion; }
    bool reduceTransparency() const { return m_values.reduceTransparency; }
    void setValues(Values values);

    // The resolution rule: an override text wins ("1" on, anything else
    // off), else the desktop's value, else off.
    static bool resolve(const std::optional<QString> &override, std::optional<bool> desktop);

Q_SIGNALS:
    void changed();

private:
    Values m_values;
};
