/*
 * Wraps a frameless plain-text editor in a rounded glass surface that shows through it. The
 * editor's document holds the text; text() reads it, setText() replaces it and then reapplies the
 * line spacing, and each change is passed on with the full text.
 */
#include "UI/Main/Tools/ToolTextArea.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>

void ToolTextArea::spaceLines(QPlainTextEdit *editor)
{
    QTextBlockFormat format;
    format.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(editor->document());
    cursor.select(QTextCursor::Document);
    // Merging sets only the line height and leaves the blocks' other format properties as they
    // are.
    cursor.mergeBlockFormat(format);
}

ToolTextArea::ToolTextArea(double minHeight, double maxHeight, const QString &label,
                           QWidget *parent)
    : GlassSurfaceWidget(GlassSurfaceKind::track, GlassShape::roundedRectangle(14), std::nullopt,
                         false, parent)
    , m_editor(new QPlainTextEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 10, 8, 10);
    layout->addWidget(m_editor);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Converts 12.5 pixels at 96 dpi to points: 12.5 * 72 / 96 = 9.375.
    mono.setPointSizeF(12.5 * 72.0 / 96.0);
    m_editor->setFont(mono);
    m_editor->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of typing a tab.
    m_editor->setTabChangesFocus(true);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setBackgroundVisible(false);
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, GlassColor::textPrimary);
    palette.setColor(QPalette::Highlight, withOpacity(GlassColor::accent, 0.7));
    m_editor->setPalette(palette);
    m_editor->setAccessibleName(label);
    m_editor->document()->setDocumentMargin(0);

    setMinimumHeight(int(std::lround(minHeight)));
    // The upper bound is never below the lower one: with 120 and 80 both become 120.
    setMaximumHeight(int(std::lround(std::max(minHeight, maxHeight))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { Q_EMIT textChanged(m_editor->toPlainText()); });
}

QString ToolTextArea::text() const
{
    return m_editor->toPlainText();
}

void ToolTextArea::setText(const QString &text)
{
    // Setting identical text would still reset the cursor and the undo history, so it is skipped;
    // this also keeps a listener that writes the same text back from looping.
    if (text == m_editor->toPlainText())
        return;
    m_editor->setPlainText(text);
    spaceLines(m_editor);
}
