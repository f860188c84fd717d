#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <optional>

class QPainter;
class QWidget;

// A stop of a scrim gradient: where (0 top ... 1 bottom) and how opaque.
struct ScrimStop
{
    double location;
    double opacity;
    bool operator==(const ScrimStop &) const = default;
};

// Darkened edges: clear inside `startRadius`, `opacity` at `endRadius`.
struct Vignette
{
    double startRadius;
    double endRadius;
    double opacity;
    bool operator==(const Vignette &) const = default;
};

namespace BackdropSupport {

// Clear at min(W, H) x 0.35, full at max(W, H) x 0.8.
Vignette vignette(const QSizeF &size, double opacity);
void paintScrim(QPainter &painter, const QRectF &rect, const QList<ScrimStop> &stops,
                const QColor &color);
void paintVignette(QPainter &painter, const QRectF &rect, const Vignette &vignette);

// The cubic ease-in-ease-out curve (0.42, 0, 0.58, 1).
double easeInOut(double t);

} // namespace BackdropSupport

// Watches what an animated backdrop depends on: whether its window is the
// active (key) window, is shown and not minimised, the environment's
// reduce-motion wish and whether GL renders in software here
// (BackdropMotion). `changed` fires whenever any of them may have moved.
class BackdropActivity : public QObject
{
    Q_OBJECT

public:
    explicit BackdropActivity(QWidget *view);

    bool isKey() const;
    bool isOnScreen() const;
    bool reduceMotion() const;
    bool rendersInSoftware() const;
    // Drawn still, as reduced motion asks and a software renderer needs.
    bool drawsStill() const { return reduceMotion() || rendersInSoftware(); }
    // Animation runs while motion is allowed and the window is key.
    bool isAnimating() const { return !drawsStill() && isKey(); }

    // Stand in for the window's active state and for the renderer found
    // (for previews, tests and benchmarks).
    void overrideKey(std::optional<bool> key);
    void overrideSoftwareRenderer(std::optional<bool> software);

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();

    QWidget *m_view;
    QPointer<QWidget> m_window;
    std::optional<bool> m_keyOverride;
    std::optional<bool> m_softwareOverride;
};
