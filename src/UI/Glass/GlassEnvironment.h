#pragma once

#include "App/Settings/WindowBackgroundStyle.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

// The values a window hands down to every glass view inside it: the
// backdrop style, the tone and the accessibility wishes. A view finds the
// nearest environment installed on itself or an ancestor; views outside any
// window that installs one see the defaults (no style, the standard tone,
// the desktop's accessibility preferences).
class GlassEnvironment : public QObject
{
    Q_OBJECT

public:
    explicit GlassEnvironment(QObject *parent = nullptr);

    // Installs a new environment on `host` (owned by it) and returns it.
    static GlassEnvironment *install(QWidget *host);
    // The environment in force for `widget`.
    static const GlassEnvironment &of(const QWidget *widget);
    // What views outside every window see.
    static const GlassEnvironment &defaults();

    std::optional<WindowBackgroundStyle> windowBackgroundStyle() const { return m_style; }
    void setWindowBackgroundStyle(std::optional<WindowBackgroundStyle> style);

    WindowTone windowTone() const { return m_tone; }
    void setWindowTone(WindowTone tone);

    // The desktop's value unless this environment overrides it.
    bool reduceMotion() const;
    bool reduceTransparency() const;
    void overrideReduceMotion(std::optional<bool> value);
    void overrideReduceTransparency(std::optional<bool> value);

Q_SIGNALS:
    void changed();

private:
    void propagate();

    QPointer<QWidget> m_host;
    std::optional<WindowBackgroundStyle> m_style;
    WindowTone m_tone;
    std::optional<bool> m_reduceMotion;
    std::optional<bool> m_reduceTransparency;
};
