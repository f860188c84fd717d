#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class GlassLabel;
class QSvgRenderer;
class SpringValue;

// The stateless pieces the onboarding's steps are drawn from. Lengths are
// points (one point is one pixel).

// The square product symbol, fitted into whatever square it is given.
// Decorative: hidden from assistive technologies.
class OnboardingBrandMark : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingBrandMark(QWidget *parent = nullptr);
    ~OnboardingBrandMark() override;

    // Paints the symbol into `square` (kept 1 : 1, centred).
    static void paint(QPainter &painter, const QRectF &square);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The glass orb holding the product symbol. Its glow spills 0.45 of its
// size beyond every side without taking room in a layout.
class OnboardingOrb : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingOrb(double size, QWidget *parent = nullptr);
    ~OnboardingOrb() override;

    double orbSize() const { return m_size; }
    // The first opacity of the highlight: 0.28, or 0.08 with reduced transparency.
    static double highlightOpacity(bool reduceTransparency);
    // Where the glow is drawn, in the orb's own coordinates.
    QRectF glowRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    class Glow;
    void placeGlow();

    double m_size;
    QPointer<QWidget> m_glow;
};

// The orb over the wordmark, 22 apart.
class OnboardingWordmark : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingWordmark(double orbSize, QWidget *parent = nullptr);
    OnboardingOrb *orb() const { return m_orb; }

private:
    OnboardingOrb *m_orb;
};

// The top of every step after welcome: an icon badge, the title and the
// wrapping subtitle, both shown as given (the step has translated them).
class OnboardingHeader : public QWidget
{
    Q_OBJECT

public:
    OnboardingHeader(const QString &symbol, const QString &title, const QString &subtitle,
                     QWidget *parent = nullptr);

    GlassLabel *titleLabel() const { return m_title; }
    GlassLabel *subtitleLabel() const { return m_subtitle; }
    void setSubtitle(const QString &subtitle);

private:
    GlassLabel *m_title;
    GlassLabel *m_subtitle;
};

// One key cap h high, at least 1.4 h wide, the name on one line.
class OnboardingKeycap : public QWidget
{
    Q_OBJECT

public:
    OnboardingKeycap(const QString &keyName, double height, QWidget *parent = nullptr);

    QString keyName() const { return m_keyName; }
    void setKeyName(const QString &keyName);
    // The cap's size for a name at a height.
    static QSizeF capSize(const QString &keyName, double height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_keyName;
    double m_height;
};

// Bars of a bell-shaped envelope swinging with the clock (not with any
// sound); standing still at 0.8 of the envelope under Reduce Motion.
class OnboardingWaveform : public QWidget
{
    Q_OBJECT

public:
    OnboardingWaveform(int barCount, double barWidth, double spacing, double maxHeight,
                       QWidget *parent = nullptr);

    // Bar `index`'s height at `seconds` since 1 January 2001 UTC; never
    // lower than the bar is wide.
    static double barHeight(int index, int barCount, double barWidth, double maxHeight,
                            double seconds, bool reduceMotion);
    // Seconds since 1 January 2001, 00:00 UTC.
    static double referenceSeconds();
    int barCount() const { return m_barCount; }
    bool isAnimating() const { return m_timer.isActive(); }
    QList<double> currentHeights() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool reduceMotion() const;
    void updateTimer();

    int m_barCount;
    double m_barWidth;
    double m_spacing;
    double m_maxHeight;
    QTimer m_timer;
};

// A capsule track filled from the leading edge with the brand gradient;
// the fill is never narrower than it is high.
class OnboardingProgressTrack : public QWidget
{
    Q_OBJECT

public:
    OnboardingProgressTrack(double fraction, double height, QWidget *parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    // The fill's width in a track `width` wide; 0 when nothing is filled.
    static double fillWidth(double fraction, double height, double width);
    // The fill's width as drawn now (moving under a spring).
    double shownFillWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction;
    double m_height;
    SpringValue *m_shown;
};
