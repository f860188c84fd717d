#pragma once

#include "Dictation/DictationPhase.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTimer>

class SpringValue;

// The round glass button of the recorder: a microphone (or pause) symbol
// that shows the phase, a pulsing record dot while recording and a turning
// arc while the take is processed, when it takes no clicks. On screen, a
// new phase eases in over 0.18 s (symbol opacity, arc and dot fading; a
// new symbol grows in as the old one shrinks away).
// Main thread.
class OrbButton : public QAbstractButton
{
    Q_OBJECT
public:
    // `margin` leaves room around the orb for its shadows.
    OrbButton(double size, bool isGlass, int margin, QWidget *parent = nullptr);

    DictationPhase phase() const { return m_phase; }
    void setPhase(DictationPhase phase);
    double orbSize() const { return m_size; }

    // The look's parts for the phase, decided before painting.
    struct Look
    {
        QString symbol;
        double symbolOpacity = 0.96;
        bool showsArc = false;
        bool showsRecordDot = false;
        bool takesClicks = true;
        QString accessibleName;
    };
    static Look look(DictationPhase phase);
    static double symbolPointSize(double size);
    static double recordDotDiameter(double size);
    static double borderWidth(double size);
    static double arcLineWidth(double size);
    // The arc's rotation (degrees) and opacity at `time` seconds.
    static double arcAngle(double time, bool reduceMotion);
    static double arcOpacity(double time, bool reduceMotion);

    // How far the symbol's opacity, the arc and the dot are now.
    struct Fades
    {
        double symbolOpacity = 0.96;
        double arc = 0;
        double recordDot = 0;
        // 1 once a new symbol has fully replaced the previous one.
        double symbolSwap = 1;
    };
    Fades fades() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void follow();
    bool reduceMotion() const;
    void paintBubble(QPainter &painter, const QRectF &box) const;
    void paintArc(QPainter &painter, const QRectF &box, double time) const;
    void paintRecordDot(QPainter &painter, const QRectF &box) const;
    void paintSymbol(QPainter &painter, const QRectF &box, const QString &symbol, double opacity,
                     double scale) const;

    double m_size;
    int m_margin;
    bool m_isGlass;
    DictationPhase m_phase = DictationPhase::idle;
    SpringValue *m_press;
    SpringValue *m_symbolOpacity;
    SpringValue *m_arc;
    SpringValue *m_recordDot;
    SpringValue *m_symbolSwap;
    QString m_previousSymbol;
    QTimer m_frames;
    QElapsedTimer m_pulse;
};
