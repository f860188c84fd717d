/*
 * Draws the kit's text fields by clearing the frame and fill of Qt's editors and painting a shared
 * well and rim instead. The one-line field is itself the line edit; the multi-line one wraps a
 * child QPlainTextEdit and works out its own height. There, a text change or a resize goes through
 * follow(), which measures the wrapped lines, asks for a new height and reports a changed line
 * count. The measuring must wrap as the editor does, so the editor's margin, scroll bars and wrap
 * mode are part of the height calculation.
 */
#include "UI/Glass/GlassTextFieldStyle.h"

#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassTokens.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int fieldHeight = 32;
constexpr int horizontalPadding = 12;

void applyColours(QWidget *field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, GlassColor::textPrimary);
    palette.setColor(QPalette::PlaceholderText, GlassColor::textTertiary);
    palette.setColor(QPalette::Highlight, withOpacity(GlassColor::accent, 0.7));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    field->setPalette(palette);
    field->setAutoFillBackground(false);
    // A style sheet on an ancestor (a page's scroll area) would otherwise
    // paint the field's base opaque.
    field->setStyleSheet(QStringLiteral("background: transparent;"));
}

} // namespace

void GlassTextFieldStyle::applyPlainField(QLineEdit *field)
{
    field->setFrame(false);
    field->setFont(GlassFont::ui(14, QFont::Normal));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    applyColours(field);
}

// Lays only the fill; both paint handlers add the rim themselves. Saving and restoring keeps the
// antialiasing hint out of the caller's painter.
void GlassTextFieldStyle::paintWell(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const GlassShape shape = GlassShape::roundedRectangle(12);
    painter.fillPath(shape.path(rect), whiteAt(0.06));
    painter.fillPath(shape.path(rect), blackAt(0.06));
    painter.restore();
}

GlassTextField::GlassTextField(const QString &placeholder, QWidget *parent)
    : QLineEdit(parent)
{
    GlassTextFieldStyle::applyPlainField(this);
    setPlaceholderText(placeholder);
    // A placeholder is not announced: it names the field until the caller does.
    setAccessibleName(placeholder);
    setTextMargins(12 - 2, 0, 12 - 2, 0); // the line edit keeps 2 points of its own
    setMinimumHeight(32);
}

QSize GlassTextField::sizeHint() const
{
    return {QLineEdit::sizeHint().width(), 32};
}

QSize GlassTextField::minimumSizeHint() const
{
    return {40, 32};
}

void GlassTextField::paintEvent(QPaintEvent *event)
{
    {
        // This painter has to end before QLineEdit paints, since a widget takes one active painter
        // at a time. The rim gets a second painter afterwards and lies over the text.
        QPainter painter(this);
        GlassTextFieldStyle::paintWell(painter, rect());
    }
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    GlassSurface::paintRim(painter, rect(), GlassShape::roundedRectangle(12),
                           GlassColor::rim(0.06, 0.16));
}

// Limits out of order are adjusted: minLines 0 with maxLines -1 gives 1 and 1. Minimum never
// exceeds maximum, which std::clamp in follow() requires.
GlassMultilineField::GlassMultilineField(const QString &placeholder, int minLines, int maxLines,
                                         QWidget *parent)
    : QWidget(parent)
    , m_minLines(std::max(1, minLines))
    , m_maxLines(std::max(std::max(1, minLines), maxLines))
    , m_editor(new QPlainTextEdit(this))
{
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(GlassFont::ui(14, QFont::Normal));
    m_editor->setPlaceholderText(placeholder);
    m_editor->setAccessibleName(placeholder);
    // A visible scroll bar would take width from the viewport, and the text would wrap earlier
    // than lineHeights() reckons.
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setTabChangesFocus(true);
    // A context menu is a pop-up that takes the keyboard grab of a panel
    // and drops it when it closes.
    m_editor->setContextMenuPolicy(Qt::NoContextMenu);
    // The default margin would add height and narrow the lines, which editorHeight() does not
    // count.
    m_editor->document()->setDocumentMargin(0);
    applyColours(m_editor);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->installEventFilter(this);
    setFocusProxy(m_editor);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // One line stands as high as the one-line field.
    const QList<double> empty = lineHeights(1000);
    m_lineHeight = empty.isEmpty() ? 17 : empty.first();
    const int oneLine = editorHeight(1000);
    // With a 17-point line and a minimum of one line, editorHeight() gives 18, so both paddings
    // become 7 and the field is 32 high. The floor of 2 applies when the minimum lines leave less
    // room.
    m_topPadding = std::max(2, (fieldHeight - oneLine) / 2);
    m_bottomPadding = std::max(2, fieldHeight - oneLine - m_topPadding);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // follow() goes first, so shownLines() is already current when a textEdited handler asks for
    // it.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        follow();
        if (!m_settingText)
            Q_EMIT textEdited(text());
    });
    follow();
}

QString GlassMultilineField::text() const
{
    return m_editor->toPlainText();
}

void GlassMultilineField::setText(const QString &text)
{
    if (text == this->text())
        return;
    // textChanged fires inside setPlainText(), so the flag is up just for that call; the height
    // still follows the new text.
    m_settingText = true;
    m_editor->setPlainText(text);
    m_settingText = false;
    m_editor->moveCursor(QTextCursor::End);
}

void GlassMultilineField::selectAll()
{
    // The cursor at the start, so that a text taller than the field shows
    // its first lines.
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
}

QList<double> GlassMultilineField::lineHeights(int width) const
{
    // The editor's own layout: one block per paragraph, wrapped at the
    // viewport's width, each line with its leading.
    QList<double> heights;
    const QTextOption option = m_editor->document()->defaultTextOption();
    // Even an empty text splits into one empty paragraph, which lays out as one line, so the list
    // has at least one height.
    const QStringList paragraphs = text().split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, m_editor->font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(std::max(1, width));
            // Negative leading pulls the lines closer: -1.5 rounds up to -1 and takes one point
            // off the height.
            double height = line.height();
            if (line.leading() < 0)
                height += std::ceil(line.leading());
            heights.append(height);
        }
        layout.endLayout();
    }
    return heights;
}

int GlassMultilineField::lineCount(int width) const
{
    return int(lineHeights(width - 2 * horizontalPadding).size());
}

// Short texts are padded to the minimum with blank lines, long ones cut at the maximum. Three
// 17-point lines with a maximum of two make 34, and 35 with the spare point.
int GlassMultilineField::editorHeight(int width) const
{
    QList<double> heights = lineHeights(width - 2 * horizontalPadding);
    while (heights.size() < m_minLines)
        heights.append(m_lineHeight);
    double total = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(heights.size(), m_maxLines); ++i)
        total += heights[i];
    // The editor counts a text as fitting with a point to spare.
    return int(std::ceil(total)) + 1;
}

int GlassMultilineField::heightForWidth(int width) const
{
    return editorHeight(width) + m_topPadding + m_bottomPadding;
}

QSize GlassMultilineField::sizeHint() const
{
    // 240 stands in until the field has a usable width; follow() applies the same rule, so both
    // measure the same wrapping.
    const int width = this->width() > 40 ? this->width() : 240;
    return {width, heightForWidth(width)};
}

QSize GlassMultilineField::minimumSizeHint() const
{
    // The least lines, whatever the text: the height follows the width.
    return {40, int(std::ceil(m_lineHeight * m_minLines)) + 1 + m_topPadding + m_bottomPadding};
}

void GlassMultilineField::follow()
{
    const int width = this->width() > 40 ? this->width() : 240;
    const int shown = std::clamp(lineCount(width), m_minLines, m_maxLines);
    // Once the field has the height it wants, nothing more is asked of the layout, which ends the
    // cycle of resizeEvent() and follow().
    if (height() != heightForWidth(width))
        updateGeometry();
    // Typing within the same number of lines emits nothing. Past the maximum the clamped count
    // stays put and the editor scrolls.
    if (shown == m_shownLines)
        return;
    m_shownLines = shown;
    Q_EMIT shownLinesChanged(shown);
}

void GlassMultilineField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_editor->setGeometry(horizontalPadding, m_topPadding, width() - 2 * horizontalPadding,
                          std::max(1, height() - m_topPadding - m_bottomPadding));
    m_editor->ensureCursorVisible();
    follow();
}

void GlassMultilineField::paintEvent(QPaintEvent *)
{
    // The editor is a child and paints after this, so its text lies over the rim, unlike in the
    // one-line field.
    QPainter painter(this);
    GlassTextFieldStyle::paintWell(painter, rect());
    GlassSurface::paintRim(painter, rect(), GlassShape::roundedRectangle(12),
                           GlassColor::rim(0.06, 0.16));
}

bool GlassMultilineField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true swallows the key before the editor can break the line. Modifiers are not
        // looked at, so Shift+Return counts too; pasted text can still bring in line breaks.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Q_EMIT returnPressed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
