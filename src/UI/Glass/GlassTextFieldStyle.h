#pragma once

#include <QLineEdit>

class QPlainTextEdit;

// A one-line text field in the kit's look: a low frosted well with a thin
// rim, bright at the bottom. The look does not change with focus or hover.
class GlassTextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit GlassTextField(const QString &placeholder = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A text field that grows with its text from `minLines` to `maxLines`
// lines, in the one-line field's look and at its height for one line, and
// scrolls beyond. Return and Enter never break the line: they emit
// `returnPressed`, as in the one-line field.
class GlassMultilineField : public QWidget
{
    Q_OBJECT

public:
    GlassMultilineField(const QString &placeholder, int minLines, int maxLines,
                        QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    QString text() const;
    // Replaces the text without `textEdited`.
    void setText(const QString &text);
    // Selects the whole text and shows its first lines.
    void selectAll();

    // The lines of the wrapped text in a field `width` wide, and the lines
    // the field shows now (between the two limits).
    int lineCount(int width) const;
    int shownLines() const { return m_shownLines; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void textEdited(const QString &text);
    void returnPressed();
    // The field grew or shrank: a window sized to its content may follow.
    void shownLinesChanged(int lines);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The height of every wrapped line of the text at the editor's `width`.
    QList<double> lineHeights(int width) const;
    int editorHeight(int width) const;
    void follow();

    int m_minLines;
    int m_maxLines;
    QPlainTextEdit *m_editor;
    double m_lineHeight = 17;
    int m_topPadding = 0;
    int m_bottomPadding = 0;
    int m_shownLines = 0;
    bool m_settingText = false;
};

namespace GlassTextFieldStyle {
// Gives a bare line edit the kit's font and colours (no frame, no fill).
void applyPlainField(QLineEdit *field);
// The field's well: the low frosted fill with its thin rim.
void paintWell(QPainter &painter, const QRectF &rect);
} // namespace GlassTextFieldStyle
