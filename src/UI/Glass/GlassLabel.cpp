/*
 * Lays out and paints a text as one line, shrunk or elided to fit, or as wrapped lines with an
 * optional limit. Size queries and painting both go through visibleLines(), which answers from the
 * label's recent widths, then from a cache shared between labels, and measures last. lineBlock()
 * adds font and position to those lines, and paintEvent() draws them over an optional blurred
 * shadow. A setter that changes what the text measures must call forgetMeasures() before
 * updateGeometry(), or the layout is given stale sizes.
 */
#include "UI/Glass/GlassLabel.h"

#include "UI/Glass/GlassShadow.h"

#include <QCache>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

#include <cmath>

namespace {

// What texts measure, shared by every label: a page is built again on each
// visit with the same texts in the same faces, and shaping them is most of
// its layout. Keyed by everything the measure depends on.
template<typename Value>
class SharedMeasures
{
public:
    // The cache owns the result and a later insert may evict it, so callers copy it at once. Null
    // means not measured yet.
    const Value *find(const QString &key) const { return m_known.object(key); }
    void insert(const QString &key, Value value)
    {
        // QCache takes ownership of the new value and replaces an older one under the same key.
        m_known.insert(key, new Value(std::move(value)));
    }

private:
    // An entry has the default cost of 1, so this is a count of texts; past it the least recently
    // used are dropped.
    static constexpr int entriesKept = 8192;
    QCache<QString, Value> m_known{entriesKept};
};

SharedMeasures<double> &naturalWidths()
{
    static SharedMeasures<double> widths;
    return widths;
}

SharedMeasures<QStringList> &measuredLines()
{
    static SharedMeasures<QStringList> lines;
    return lines;
}

} // namespace

GlassLabel::GlassLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void GlassLabel::setText(const QString &text)
{
    // An unchanged text keeps its measures and causes no new layout.
    if (text == m_text)
        return;
    m_text = text;
    forgetMeasures();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void GlassLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void GlassLabel::setLabelFont(const QFont &font)
{
    m_font = font;
    forgetMeasures();
    updateGeometry();
    update();
}

void GlassLabel::setSingleLine(Qt::TextElideMode mode)
{
    m_wraps = false;
    m_maxLines = 1;
    m_elide = mode;
    forgetMeasures();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
}

// A maxLines of 0 or less sets no limit, since wrappedLines() tests for a positive one. `cut`
// decides where a text beyond the limit loses words.
void GlassLabel::setWrapping(int maxLines, Qt::TextElideMode cut)
{
    m_wraps = true;
    m_maxLines = maxLines;
    m_wrapCut = cut;
    forgetMeasures();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Without this flag layouts do not ask heightForWidth(), and the label would not grow as it
    // gets narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateGeometry();
}

void GlassLabel::setLineSpacing(double points)
{
    // The measures stay: spacing changes the height, not where lines break.
    m_lineSpacing = points;
    updateGeometry();
}

void GlassLabel::setMinimumScale(double scale)
{
    // A scale of 1 turns shrinking off in fittedFont().
    m_minimumScale = std::clamp(scale, 0.1, 1.0);
    forgetMeasures();
    updateGeometry();
}

void GlassLabel::setShadow(double opacity, double radius, double offsetY)
{
    // No cached image needs dropping, because textShadow() has these three values in its key.
    m_shadowOpacity = opacity;
    m_shadowRadius = radius;
    m_shadowOffset = offsetY;
    update();
}

void GlassLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void GlassLabel::setOpacity(double opacity)
{
    // Clamped before the comparison, so 1.5 on an opaque label counts as no change.
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

double GlassLabel::lineHeight(const QFont &font) const
{
    // Rounded up before the spacing is added: a font height of 18.3 with spacing 4 gives 23. The
    // spacing is also counted after the last line, so block heights subtract it once.
    return std::ceil(QFontMetricsF(font).height()) + m_lineSpacing;
}

int GlassLabel::shadowMargin() const
{
    return 0;
}

void GlassLabel::forgetMeasures()
{
    // -1 marks the width as unmeasured, since 0 is a valid result for an empty text. The shared
    // caches need no clearing, as their keys hold the font and the text.
    m_natural = -1;
    m_measured.clear();
}

double GlassLabel::naturalWidth() const
{
    if (m_natural >= 0)
        return m_natural;
    // The separator keeps the end of the font key from running into the start of the text.
    const QString key = m_font.key() + QChar(0x1f) + m_text;
    if (const double *known = naturalWidths().find(key)) {
        m_natural = *known;
    } else {
        m_natural = QFontMetricsF(m_font).horizontalAdvance(m_text);
        naturalWidths().insert(key, m_natural);
    }
    return m_natural;
}

QFont GlassLabel::fittedFont(int width) const
{
    // Wrapped text keeps its size; the minimum scale applies to single lines.
    if (m_wraps || m_minimumScale >= 1)
        return m_font;
    const double natural = naturalWidth();
    if (natural <= width || natural <= 0)
        return m_font;
    // The scale is what the width calls for, but not below the minimum. A 14 px font with natural
    // width 100 in 80 gets 0.8 and becomes floor(11.2) = 11 px. In 50 with a minimum of 0.7 it
    // stops at 9 px, and eliding does the rest.
    const double scale = std::max(m_minimumScale, double(width) / natural);
    QFont shrunk = m_font;
    // The label's font must be sized in pixels: pixelSize() is -1 for one sized in points, and the
    // result would be 1 px.
    shrunk.setPixelSize(std::max(1, int(std::floor(m_font.pixelSize() * scale))));
    return shrunk;
}

namespace {

// Polish typography keeps a one-letter word (a, i, o, u, w, z) on the line
// of the word after it: the space after one does not break. Same length.
QString bindOneLetterWords(const QString &paragraph)
{
    static const QString letters = QStringLiteral("aiouwzAIOUWZ");
    QString bound = paragraph;
    for (qsizetype i = 1; i < bound.size(); ++i) {
        // The character before the letter must not be a letter or digit, so the "o" of "to" does
        // not count. In "i w domu" both spaces are bound: the one already replaced is no letter
        // either.
        if (bound.at(i) == QLatin1Char(' ') && letters.contains(bound.at(i - 1)) &&
            (i == 1 || !bound.at(i - 2).isLetterOrNumber()))
            bound[i] = QChar(QChar::Nbsp);
    }
    return bound;
}

// The lines of `paragraph` at `width`, as its own text.
QStringList layOut(const QString &paragraph, const QFont &font, int width, bool polish)
{
    QStringList lines;
    QTextLayout layout(polish ? bindOneLetterWords(paragraph) : paragraph, font);
    QTextOption option;
    // Breaks at word boundaries where it can, and inside a word that is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's start and length are read, as it decides how
        // much text the line takes.
        line.setLineWidth(std::max(1, width));
        // The positions come from the bound text but cut the original one, which works because
        // binding keeps the length. The lines therefore hold plain spaces.
        lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

bool isOneWord(const QString &line)
{
    // A bound pair such as "w domu" still has its plain space here and counts as two words.
    return !line.isEmpty() && !line.contains(QLatin1Char(' '));
}

// A paragraph whose last line is one word, where a word of the line above
// could join it.
bool endsInLoneWord(const QStringList &lines)
{
    // If the line above is a single word too, pulling it down would just move the problem, so that
    // case does not count.
    return lines.size() >= 2 && isOneWord(lines.back()) && !isOneWord(lines[lines.size() - 2]);
}

// The paragraph in as many lines as at `width`, but at the least width
// that keeps them: its lines come out even and the last one no longer
// holds a word alone. Kept as laid out when even that leaves one alone.
QStringList balanced(const QString &paragraph, const QFont &font, int width,
                     const QStringList &lines, bool polish)
{
    // Binary search for the least width that needs no more lines. `high` always fits, starting
    // with the width that produced `lines`; `low` moves past widths that do not. A width of 300
    // takes at most 9 layouts.
    int low = 1;
    int high = width;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (layOut(paragraph, font, mid, polish).size() <= lines.size())
            high = mid;
        else
            low = mid + 1;
    }
    QStringList even = layOut(paragraph, font, high, polish);
    // The count is compared as well, so balancing cannot change the paragraph's height.
    return even.size() == lines.size() && !endsInLoneWord(even) ? even : lines;
}

} // namespace

bool GlassLabel::isPolish()
{
    // The default locale is the interface's language.
    return QLocale().language() == QLocale::Polish;
}

QStringList GlassLabel::wrap(const QString &text, int width, bool balance) const
{
    QStringList lines;
    const bool polish = isPolish();
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        // Uses m_font directly, as wrapped text is not shrunk.
        QStringList laid = layOut(paragraph, m_font, width, polish);
        if (balance && endsInLoneWord(laid))
            laid = balanced(paragraph, m_font, width, laid, polish);
        lines << laid;
        if (paragraph.isEmpty())
            lines << QString();
    }
    return lines;
}

QStringList GlassLabel::middleCut(int width) const
{
    // The most words, about half from each end around the ellipsis, that
    // still wrap into the lines allowed. A text of one long word is cut
    // between its characters.
    const QString ellipsis(QChar(0x2026));
    // Builds the text with about `kept` characters left. The odd one goes to the head: 9 gives 5
    // in front and 4 behind.
    const auto candidate = [&](qsizetype kept) {
        QString head = m_text.left(kept - kept / 2);
        QString tail = m_text.right(kept / 2);
        // A head that ends inside a word goes back to the last space. For "Mikrofon wbudowany w
        // laptopie" and 20 kept, "Mikrofon w" becomes "Mikrofon", the tail "w laptopie" already
        // starts at a word, and the result is "Mikrofon … w laptopie".
        if (head.size() < m_text.size() && !m_text.at(head.size()).isSpace()) {
            if (const qsizetype space = head.lastIndexOf(QLatin1Char(' ')); space > 0)
                head.truncate(space);
        }
        const qsizetype tailStart = m_text.size() - tail.size();
        // The tail likewise drops a partial first word, unless nothing would be left after the
        // space.
        if (tailStart > 0 && !m_text.at(tailStart - 1).isSpace()) {
            if (const qsizetype space = tail.indexOf(QLatin1Char(' '));
                space >= 0 && space + 1 < tail.size())
                tail.remove(0, space + 1);
        }
        // A cut through a surrogate pair would leave half a character, so that half is dropped on
        // either side.
        if (!head.isEmpty() && head.back().isHighSurrogate())
            head.chop(1);
        if (!tail.isEmpty() && tail.front().isLowSurrogate())
            tail.remove(0, 1);
        // Cut between words, the ellipsis stands apart from them.
        const bool betweenWords = head.size() < m_text.size() && m_text.at(head.size()).isSpace() &&
                                  m_text.size() - tail.size() > 0 &&
                                  m_text.at(m_text.size() - tail.size() - 1).isSpace();
        const QString gap = betweenWords ? QStringLiteral(" ") : QString();
        return head.trimmed() + gap + ellipsis + gap + tail.trimmed();
    };
    qsizetype low = 0;
    qsizetype high = m_text.size();
    while (low < high) {
        // Rounds up, because `low = mid` would otherwise repeat forever once low and high are
        // neighbours.
        const qsizetype mid = (low + high + 1) / 2;
        if (wrap(candidate(mid), width, false).size() <= m_maxLines)
            low = mid;
        else
            high = mid - 1;
    }
    // Should nothing longer fit, `low` is 0 and the candidate is the ellipsis alone.
    return wrap(candidate(low), width, false);
}

QStringList GlassLabel::wrappedLines(int width) const
{
    // Balancing keeps each paragraph's count of lines.
    QStringList lines = wrap(m_text, width, true);
    if (m_maxLines > 0 && lines.size() > m_maxLines) {
        if (m_wrapCut == Qt::ElideMiddle)
            return middleCut(width);
        // Wrapped again without balancing, so that the kept lines use the full width before the
        // cut.
        lines = wrap(m_text, width, false);
        // The last kept line carries the cut.
        QString last = lines.mid(m_maxLines - 1).join(QLatin1Char(' '));
        // With a limit of 2 and four lines, the first stays and the other three, joined above, are
        // elided into one.
        lines = lines.mid(0, m_maxLines - 1);
        lines << QFontMetricsF(m_font).elidedText(last, Qt::ElideRight, width);
    }
    return lines;
}

// Tells how wide the label needs to be for its evened-out lines, so a caller can close the gap
// beside them. Single lines, cut texts and texts that balancing left alone return `width`
// unchanged.
int GlassLabel::balancedWidth(int width) const
{
    if (!m_wraps)
        return width;
    const QStringList lines = visibleLines(width);
    const QStringList greedy = wrap(m_text, width, false);
    // A cut text fills its lines; only evened-out ones leave room.
    const bool cut = m_maxLines > 0 && greedy.size() > m_maxLines;
    if (cut || lines.size() < 2 || lines == greedy)
        return width;
    const QFontMetricsF metrics(m_font);
    double widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Rounded up plus one pixel, so fractions do not force another break: 182.4 gives 184, but
    // never more than `width`.
    return std::min(width, int(std::ceil(widest)) + 1);
}

QStringList GlassLabel::visibleLines(int width) const
{
    constexpr qsizetype widthsKept = 4;
    for (qsizetype i = 0; i < m_measured.size(); ++i) {
        if (m_measured[i].first == width) {
            // The list runs from the most to the least recently used width, so removeLast() drops
            // the one unused for longest. Layouts tend to ask for the same few widths in turn.
            m_measured.move(i, 0);
            return m_measured.front().second;
        }
    }
    // Whatever can change the lines must be part of this key, or labels with different settings
    // would share a result. Line spacing is left out because it does not move breaks.
    const QString key = QStringList{m_font.key(),
                                    QString::number(width),
                                    QString::number(int(m_wraps)),
                                    QString::number(m_maxLines),
                                    QString::number(int(m_elide)),
                                    QString::number(int(m_wrapCut)),
                                    QString::number(m_minimumScale),
                                    QString::number(int(isPolish())),
                                    m_text}
                            .join(QChar(0x1f));
    if (const QStringList *known = measuredLines().find(key)) {
        m_measured.prepend({width, *known});
    } else {
        m_measured.prepend({width, measureLines(width)});
        measuredLines().insert(key, m_measured.front().second);
    }
    if (m_measured.size() > widthsKept)
        m_measured.removeLast();
    return m_measured.front().second;
}

QStringList GlassLabel::measureLines(int width) const
{
    if (m_wraps)
        return wrappedLines(width);
    // Shrinking comes before eliding, so an ellipsis appears just when the smallest allowed font
    // is still too wide.
    const QFont font = fittedFont(width);
    if (m_elide == Qt::ElideNone)
        return {m_text};
    return {QFontMetricsF(font).elidedText(m_text, m_elide, width)};
}

QSize GlassLabel::sizeHint() const
{
    // The extra pixel keeps a label at its own hint from being elided over a fraction: 99.2 gives
    // 101.
    const int natural = int(std::ceil(naturalWidth())) + 1;
    if (!m_wraps)
        return {natural, int(std::ceil(lineHeight(m_font)))};
    // Layouts that align a wrapped label read its hint, not heightForWidth:
    // hint the height at the width it has (or a readable one before layout).
    const int width = this->width() > 20 ? this->width() : std::min(natural, 360);
    return {std::min(natural, 360), heightForWidth(width)};
}

void GlassLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A wrapped label's hint depends on its current width, so a new width must be announced.
    // Height changes are ignored; reacting to them would make the layout's answer trigger another
    // round.
    if (m_wraps && event->oldSize().width() != width())
        updateGeometry();
}

QSize GlassLabel::minimumSizeHint() const
{
    // Wrapped text takes its height from heightForWidth; one line is the least.
    if (m_wraps)
        return {10, int(std::ceil(lineHeight(m_font)))};
    // Elided text may shrink to its ellipsis; clipped text keeps its width.
    const int width = m_elide == Qt::ElideNone ? sizeHint().width() : 12;
    return {width, sizeHint().height()};
}

int GlassLabel::heightForWidth(int width) const
{
    if (!m_wraps)
        return sizeHint().height();
    const qsizetype lines = std::max<qsizetype>(1, visibleLines(width).size());
    // The last line needs no spacing below it: three lines at 23 with spacing 4 take 3 * 23 - 4 =
    // 65.
    return int(std::ceil(double(lines) * lineHeight(m_font) - m_lineSpacing));
}

// Gathers what painting and lineTop() share for the current size. Without a centre or bottom flag
// the block starts at 0. Centred, a block of 65 in a height of 100 starts at 17.5, and one taller
// than the widget starts above it.
GlassLabel::LineBlock GlassLabel::lineBlock() const
{
    const QFont font = fittedFont(width());
    const QStringList lines = visibleLines(width());
    const double step = lineHeight(font);
    const double blockHeight = double(lines.size()) * step - m_lineSpacing;
    double top = 0;
    if (m_alignment & Qt::AlignVCenter)
        top = (height() - blockHeight) / 2.0;
    else if (m_alignment & Qt::AlignBottom)
        top = height() - blockHeight;
    return {font, lines, top, step};
}

double GlassLabel::lineTop(int index) const
{
    // Computed anew on each call; the index is not checked against the number of lines.
    const LineBlock block = lineBlock();
    return block.top + double(index) * block.step;
}

void GlassLabel::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0)
        return;
    const LineBlock block = lineBlock();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Set before the shadow is drawn, so shadow and text fade together.
    painter.setOpacity(m_opacity);
    if (m_shadowOpacity > 0)
        painter.drawImage(0, 0, textShadow(block));
    drawLines(painter, block, m_color, 0);
}

// Serves both the text and its shadow, which is how the two keep the same line positions; `dy`
// moves the shadow's copy.
void GlassLabel::drawLines(QPainter &painter, const LineBlock &block, const QColor &color,
                           double dy) const
{
    painter.setFont(block.font);
    painter.setPen(color);
    for (qsizetype i = 0; i < block.lines.size(); ++i) {
        const QRectF lineRect(0, block.top + double(i) * block.step + dy, width(),
                              block.step - m_lineSpacing);
        painter.drawText(lineRect, int((m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                         block.lines[i]);
    }
}

QImage GlassLabel::textShadow(const LineBlock &block) const
{
    // One finished image is kept, under a key of what shapes it. The text colour is absent because
    // the shadow is black whatever the label's colour.
    const QString key = QStringList{block.font.key(),
                                    QString::number(width()),
                                    QString::number(height()),
                                    QString::number(block.top),
                                    QString::number(block.step),
                                    QString::number(int(m_alignment)),
                                    QString::number(m_lineSpacing),
                                    QString::number(m_shadowOpacity),
                                    QString::number(m_shadowRadius),
                                    QString::number(m_shadowOffset),
                                    block.lines.join(QLatin1Char('\n'))}
                            .join(QChar(0x1f));
    if (key == m_shadowKey)
        return m_shadow;
    // The shadow is the text's own alpha, blurred, a little lower.
    QImage alpha(size(), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        // The block ends this painter before blurAlpha() works on the image's pixels.
        QPainter shadowPainter(&alpha);
        drawLines(shadowPainter, block, Qt::black, m_shadowOffset);
    }
    blurAlpha(alpha, m_shadowRadius / 2.0);
    QImage shadow(size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter tint(&shadow);
        tint.drawImage(0, 0, alpha);
        // SourceIn keeps the blurred alpha as a mask and multiplies it by the fill's own: an
        // opacity of 0.35 fills with alpha 89.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), QColor(0, 0, 0, int(std::lround(m_shadowOpacity * 255))));
    }
    m_shadowKey = key;
    m_shadow = shadow;
    return m_shadow;
}
