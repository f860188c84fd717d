/*
 * Lets the user change the text through one door, pasteAccepted(), which raises m_isApplyingPaste
 * for the length of a paste. The two mime-data overrides look at that flag and turn down an
 * insertion made without it. The key, input-method, mouse and drop handlers stop their events
 * before the base class can edit, and the context menu's Paste is rewired to the same door. The
 * host's setText() writes to the document directly and does not pass the flag.
 */
#include "UI/Onboarding/PasteOnlyTextView.h"

#include "UI/Glass/GlassTokens.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

namespace {

// Serves as the document margin and as the placeholder's offset, so the two stay aligned.
constexpr double inset = 14;
constexpr double placeholderIndent = 7;

// The standard menu's own names of its editing actions.
const QStringList refusedActions{QStringLiteral("edit-undo"), QStringLiteral("edit-redo"),
                                 QStringLiteral("edit-cut"), QStringLiteral("edit-delete")};

} // namespace

PasteOnlyTextView::PasteOnlyTextView(const QString &placeholder, bool focusesOnAppear,
                                     QWidget *parent)
    : QPlainTextEdit(parent)
    , m_placeholder(placeholder)
{
    setUndoRedoEnabled(false);
    setAcceptDrops(false);
    // Tab types nothing here but moves the focus on, so the keyboard is
    // never caught in the field.
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(GlassFont::ui(15, QFont::Normal));
    document()->setDocumentMargin(inset);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: transparent; color: rgba(255, 255, 255, 242); }"));
    QPalette colours = palette();
    colours.setColor(QPalette::Text, GlassColor::textPrimary);
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    setCursorWidth(1);
    setAccessibleName(placeholder);
    // An edit may repaint just the lines it touched, while the placeholder can cover more; the
    // whole viewport is redrawn so that it appears and vanishes completely.
    connect(this, &QPlainTextEdit::textChanged, viewport(), qOverload<>(&QWidget::update));
    if (focusesOnAppear) {
        const QPointer<PasteOnlyTextView> self(this);
        // By the time the timer fires the field may be hidden, or still without a parent, in which
        // case it is its own window; it then leaves the focus alone.
        QTimer::singleShot(200, this, [self] {
            if (self && self->window() != self.data() && self->isVisible())
                self->setFocus(Qt::OtherFocusReason);
        });
    }
}

void PasteOnlyTextView::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    viewport()->update();
}

void PasteOnlyTextView::setText(const QString &text)
{
    // setPlainText() emits textChanged even for the same text, so the comparison also ends the
    // round when a host writes back what it was just told.
    if (text != toPlainText())
        setPlainText(text);
}

void PasteOnlyTextView::pasteAccepted()
{
    // paste() inserts before it returns, so the flag is up for exactly this one insertion.
    m_isApplyingPaste = true;
    paste();
    m_isApplyingPaste = false;
}

bool PasteOnlyTextView::event(QEvent *event)
{
    // Every key without Ctrl is the field's, to refuse: it must not reach
    // the window's shortcuts (Return would press the default button).
    if (event->type() == QEvent::ShortcutOverride) {
        // Qt sends ShortcutOverride ahead of the shortcut itself; accepting it turns the key into
        // an ordinary press for this field, which keyPressEvent then drops. Chords with Ctrl go to
        // the base class, so the window's own can still work.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

// keyPressEvent asks this with Ctrl already held, so arrows without it never get here. Shift may
// be down too: Ctrl+Shift+Right extends the selection. Chords outside the list, such as Ctrl+X or
// Ctrl+Backspace, are refused.
bool PasteOnlyTextView::isHarmlessChord(const QKeyEvent &event)
{
    if (event.matches(QKeySequence::Copy) || event.matches(QKeySequence::SelectAll))
        return true;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

void PasteOnlyTextView::keyPressEvent(QKeyEvent *event)
{
    // Accepted even when refused, so that the key does not travel on to the parent widgets.
    event->accept();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!(modifiers & Qt::ControlModifier))
        return;
    // Exactly Ctrl: Ctrl+Shift+V and Ctrl+Alt+V are not a paste here.
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_V) {
        pasteAccepted();
        return;
    }
    if (isHarmlessChord(*event))
        QPlainTextEdit::keyPressEvent(event);
}

void PasteOnlyTextView::inputMethodEvent(QInputMethodEvent *event)
{
    // The base class would insert the committed text; it never sees the event.
    event->accept();
}

bool PasteOnlyTextView::canInsertFromMimeData(const QMimeData *source) const
{
    // The base class also asks this to decide whether pasting is possible, so outside
    // pasteAccepted() the answer is no, whatever the clipboard holds.
    return m_isApplyingPaste && QPlainTextEdit::canInsertFromMimeData(source);
}

void PasteOnlyTextView::insertFromMimeData(const QMimeData *source)
{
    // The last check before text enters the document: it holds for any route by which the base
    // class tries to insert mime data.
    if (m_isApplyingPaste)
        QPlainTextEdit::insertFromMimeData(source);
}

void PasteOnlyTextView::mousePressEvent(QMouseEvent *event)
{
    // The press is withheld as well as the release, so the base class does not see half a click.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

void PasteOnlyTextView::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the PRIMARY selection.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

void PasteOnlyTextView::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
}

void PasteOnlyTextView::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
}

void PasteOnlyTextView::dropEvent(QDropEvent *event)
{
    event->ignore();
}

// The caller owns the menu returned. Actions are recognised by object name, since their texts are
// translated.
QMenu *PasteOnlyTextView::createMenu()
{
    QMenu *menu = createStandardContextMenu();
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        if (refusedActions.contains(action->objectName())) {
            menu->removeAction(action);
            action->deleteLater();
        } else if (action->objectName() == QLatin1String("edit-paste")) {
            // The standard action would insert past the guard.
            auto *paste = new QAction(action->text(), menu);
            // Keeping the name lets the replacement be found just like the standard action;
            // inserting it before the old one keeps its place.
            paste->setObjectName(action->objectName());
            // The standard one asks the guard, which refuses outside a paste.
            const QMimeData *offered = QGuiApplication::clipboard()->mimeData();
            paste->setEnabled(!isReadOnly() && offered && offered->hasText());
            connect(paste, &QAction::triggered, this, &PasteOnlyTextView::pasteAccepted);
            menu->insertAction(action, paste);
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    // No separator is left first, last or twice.
    QAction *previous = nullptr;
    // actions() returns a copy, so removing from the menu does not disturb the loop. `previous` is
    // the last action kept: once Undo and Redo are gone, the separator after them finds it null
    // and goes too.
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() && (!previous || previous->isSeparator()))
            menu->removeAction(action);
        else
            previous = action;
    }
    // Doubles are already gone, so at most one separator can be left at the end.
    if (!menu->actions().isEmpty() && menu->actions().last()->isSeparator())
        menu->removeAction(menu->actions().last());
    return menu;
}

void PasteOnlyTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createMenu();
    // popup() returns at once with the menu still open, so the menu has to delete itself on
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void PasteOnlyTextView::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (!toPlainText().isEmpty() || m_placeholder.isEmpty())
        return;
    // The text is drawn on the viewport, so the placeholder has to be painted there too, after the
    // base class.
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(whiteAt(0.5));
    // The margin set in the constructor makes this 0, so in a viewport 400 wide the box starts at
    // 14 + 7 = 21 and is 400 - 28 = 372 wide. The lower bounds keep a very small field from giving
    // a negative size.
    const double fragment = document()->documentMargin() - inset;
    const double width = std::max(0.0, viewport()->width() - 2 * (inset + fragment));
    const QRectF box(inset + fragment + placeholderIndent, inset, width,
                     std::max(0.0, viewport()->height() - inset));
    painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_placeholder);
}
