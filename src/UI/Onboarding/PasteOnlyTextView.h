#pragma once

#include <QPlainTextEdit>

class QMenu;

// A multi-line field that takes text only by pasting: Ctrl+V (exactly
// Ctrl) and the menu's Paste. Typing, deleting, Return, Tab, input-method
// commits, the middle-click (PRIMARY) paste and drops are refused silently;
// Copy, Select All and selecting with the mouse behave as usual. Shows a
// dimmed placeholder while empty.
class PasteOnlyTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    // With `focusesOnAppear`, takes the keyboard focus 0.2 s later when it
    // is on screen by then.
    PasteOnlyTextView(const QString &placeholder, bool focusesOnAppear, QWidget *parent = nullptr);

    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    // The host's text; an equal text is not written again, so the
    // selection stays where it is.
    void setText(const QString &text);
    // Pastes the clipboard's text at the cursor, as Ctrl+V does.
    void pasteAccepted();
    // The context menu as shown: Cut, Delete, Undo and Redo left out.
    QMenu *createMenu();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Keys with Ctrl that change nothing: copying, selecting, moving.
    static bool isHarmlessChord(const QKeyEvent &event);

    QString m_placeholder;
    bool m_isApplyingPaste = false;
};
