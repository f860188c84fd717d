#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QStringList>
#include <QWidget>

class QPainter;

// The kit's text: a fixed font and colour, one line (elided where the
// design says) or wrapped over as many lines as needed, with an optional
// soft shadow. Passes the pointer through to what lies below.
class GlassLabel : public QWidget
{
    Q_OBJECT

public:
    explicit GlassLabel(const QString &text, const QFont &font, const QColor &color,
                        QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QFont font() const { return m_font; }
    void setLabelFont(const QFont &font);

    // One line, cut where `mode` says when too long (Qt::ElideNone clips).
    void setSingleLine(Qt::TextElideMode mode);
    // Wrapped, at most `maxLines` lines (0: unlimited), never cut
    // vertically; longer text is cut where `cut` says (at the end, or in
    // the middle so that its beginning and its end both show).
    void setWrapping(int maxLines = 0, Qt::TextElideMode cut = Qt::ElideRight);
    void setLineSpacing(double points);
    // A single line may shrink down to this fraction of its size to fit.
    void setMinimumScale(double scale);
    void setShadow(double opacity, double radius = 4, double offsetY = 1);
    void setAlignment(Qt::Alignment alignment);
    // Text and shadow drawn at this opacity (0...1), for fades.
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

    // The font after shrinking to `width`.
    QFont fittedFont(int width) const;
    // The text as drawn at `width` (elided for single lines).
    QStringList visibleLines(int width) const;
    // The width wrapped text needs at `width`: its widest line where
    // balancing evened the lines out (narrower than `width`), else `width`.
    int balancedWidth(int width) const;
    // Where line `index` of the text as drawn starts, from the label's top.
    double lineTop(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The lines as laid out for a paint.
    struct LineBlock
    {
        QFont font;
        QStringList lines;
        double top = 0;
        double step = 0;
    };

    LineBlock lineBlock() const;
    void drawLines(QPainter &painter, const LineBlock &block, const QColor &color, double dy) const;
    // The blurred shadow of `block`, kept until what it is drawn from
    // changes: blurring it on every paint is most of a shadowed label's.
    QImage textShadow(const LineBlock &block) const;
    QStringList wrappedLines(int width) const;
    QStringList measureLines(int width) const;
    double naturalWidth() const;
    void forgetMeasures();
    // `balance`: a paragraph whose last line would hold one word alone is
    // laid out evenly over the same lines.
    QStringList wrap(const QString &text, int width, bool balance) const;
    // Whether texts are set by Polish typography.
    static bool isPolish();
    QStringList middleCut(int width) const;
    double lineHeight(const QFont &font) const;
    int shadowMargin() const;

    QString m_text;
    QFont m_font;
    QColor m_color;
    bool m_wraps = false;
    int m_maxLines = 1;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    Qt::TextElideMode m_wrapCut = Qt::ElideRight;
    // What the text measured last, until the text, font or wrapping
    // changes: shaping it again on every hint, height and paint is most of
    // a page's layout.
    // A layout asks at a few widths in turn (its own, the hint's), so the
    // last few are kept, latest first.
    mutable double m_natural = -1;
    mutable QList<std::pair<int, QStringList>> m_measured;
    double m_lineSpacing = 0;
    double m_minimumScale = 1;
    double m_shadowOpacity = 0;
    double m_shadowRadius = 4;
    double m_shadowOffset = 1;
    mutable QString m_shadowKey;
    mutable QImage m_shadow;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    double m_opacity = 1;
};
