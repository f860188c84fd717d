/*
 * Switches between a clickable heading and a text field in the same place. m_edit says which of
 * the two is showing and holds the draft; open(), commit() and cancel() change it first and then
 * call showMode() to make the widgets follow. That order matters, because hiding the field sends
 * events back into eventFilter(), which must already find the edit closed. The saved text goes out
 * through the callback, and the heading keeps the old title until the owner calls setTitle().
 */
#include "UI/Meetings/MeetingTitleEditor.h"

#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Meetings/MeetingViewKit.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

// The clickable heading: the title over at most `lineLimit` lines and a
// pencil that brightens under the pointer.
class MeetingTitleEditor::Heading : public QAbstractButton
{
public:
    explicit Heading(QWidget *parent)
        : QAbstractButton(parent)
        , m_label(new GlassLabel(QString(), MeetingTitleEditor::font(), GlassColor::textPrimary))
        , m_pencil(new GlassSymbolView(QStringLiteral("pencil"), 12, GlassColor::textTertiary))
    {
        QBoxLayout *layout = MeetingViewKit::row(8, this);
        layout->addWidget(m_label, 0, Qt::AlignTop);
        layout->addWidget(m_pencil, 0, Qt::AlignVCenter);
        layout->addStretch(1);
        // The pencil is decoration; the heading itself carries the title and the description for
        // assistive technologies.
        m_pencil->setAccessibleName(QString());
        setCursor(Qt::PointingHandCursor);
        setToolTip(MeetingTitleEditor::tr("Zmień tytuł spotkania"));
        setAccessibleDescription(MeetingTitleEditor::tr("Zmień tytuł spotkania"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    void setTitle(const QString &title, int lineLimit)
    {
        m_label->setText(title);
        m_label->setWrapping(lineLimit);
        setAccessibleName(title);
        // Nothing draws the button's own text, as paintEvent() is empty; it makes text() return
        // the title.
        setText(title);
        updateGeometry();
    }

    GlassLabel *label() const { return m_label; }

protected:
    // QAbstractButton leaves this pure virtual, so it has to exist; the label and the pencil paint
    // themselves.
    void paintEvent(QPaintEvent *) override {}
    void enterEvent(QEnterEvent *event) override
    {
        m_pencil->setColor(GlassColor::textSecondary);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_pencil->setColor(GlassColor::textTertiary);
        QAbstractButton::leaveEvent(event);
    }
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    GlassLabel *m_label;
    GlassSymbolView *m_pencil;
};

namespace {

// The field's wash and rim reach past its text without taking layout room.
class TitleField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before QLineEdit opens its own on the same widget;
            // two at once are not allowed.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
            painter.fillPath(path, whiteAt(0.06));
            painter.fillPath(path, QColor(0, 0, 0, 15));
            painter.setPen(QPen(whiteAt(0.12), 1));
            painter.drawPath(path);
        }
        QLineEdit::paintEvent(event);
    }
};

} // namespace

MeetingTitleEditor::MeetingTitleEditor(const QString &title, int lineLimit, MeetingTitleEdit edit,
                                       std::function<void(const QString &)> onSave, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_lineLimit(lineLimit)
    , m_edit(std::move(edit))
    , m_onSave(std::move(onSave))
    , m_heading(new Heading(this))
    , m_field(new TitleField(this))
{
    QBoxLayout *layout = MeetingViewKit::column(0, this);
    layout->addWidget(m_heading);
    layout->addWidget(m_field);
    m_heading->setTitle(title, lineLimit);
    m_field->setPlaceholderText(tr("Tytuł spotkania"));
    m_field->setFont(font());
    m_field->setFrame(false);
    m_field->setTextMargins(8, 3, 8, 3);
    m_field->setAccessibleName(tr("Tytuł spotkania"));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, GlassColor::textPrimary);
    // The transparent base and the missing frame let the wash painted by TitleField show behind
    // the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    m_field->installEventFilter(this);
    connect(m_heading, &QAbstractButton::clicked, this, &MeetingTitleEditor::open);
    connect(m_field, &QLineEdit::returnPressed, this, &MeetingTitleEditor::commit);
    // textEdited reports typing but not setText(), so showMode() filling the field does not count
    // as an edit.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_edit.draft = text; });
    // An edit passed in as open shows the field with its draft at once, so unfinished typing can
    // be carried over into a new editor.
    showMode();
}

MeetingTitleEditor::~MeetingTitleEditor()
{
    // The child widgets still exist here, so the field can be read. Without an open edit this does
    // nothing; with one, the callback runs during destruction and must still be valid then.
    commit();
}

QAbstractButton *MeetingTitleEditor::heading() const
{
    return m_heading;
}

QFont MeetingTitleEditor::font()
{
    return GlassFont::display(20, QFont::DemiBold);
}

void MeetingTitleEditor::setTitle(const QString &title)
{
    // The edit is not touched, so a draft survives; a cancel() afterwards goes back to this new
    // title.
    m_title = title;
    m_heading->setTitle(title, m_lineLimit);
}

void MeetingTitleEditor::setLineLimit(int lineLimit)
{
    m_lineLimit = lineLimit;
    m_heading->setTitle(m_title, lineLimit);
}

void MeetingTitleEditor::open()
{
    m_edit = {true, m_title};
    showMode();
}

void MeetingTitleEditor::commit()
{
    if (!m_edit.isOpen)
        return;
    // Closed before showMode() hides the field: the hide event would otherwise call commit() again
    // and save twice. Return followed by the loss of focus is caught in the same way by the check
    // above.
    m_edit.isOpen = false;
    m_edit.draft = m_field->text();
    const QString draft = m_edit.draft;
    showMode();
    // Comes last, so a setTitle() made by the callback finds the editor closed and the heading
    // showing.
    if (m_onSave)
        m_onSave(draft);
}

void MeetingTitleEditor::cancel()
{
    if (!m_edit.isOpen)
        return;
    // Also closed before the field is hidden, or the hide event would save the draft that is being
    // dropped.
    m_edit = {false, m_title};
    showMode();
}

void MeetingTitleEditor::showMode()
{
    m_heading->setVisible(!m_edit.isOpen);
    m_field->setVisible(m_edit.isOpen);
    if (!m_edit.isOpen)
        return;
    m_field->setText(m_edit.draft);
    // Focus once the field is on screen.
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
        if (field && field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

// Watches the field for the ways an edit can end. Escape is consumed, so nothing further up reacts
// to it. Losing the focus saves, also when another window becomes active, but not when a popup
// such as the field's context menu takes it. The field being hidden together with a parent saves
// at once.
bool MeetingTitleEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && m_edit.isOpen) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason &&
            m_field->isVisible()) {
            // Leaving the field saves it; hiding it in showMode() does not reach here.
            QTimer::singleShot(0, this, &MeetingTitleEditor::commit);
        }
        if (event->type() == QEvent::Hide)
            commit();
    }
    return QWidget::eventFilter(watched, event);
}
