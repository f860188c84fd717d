/*
 * Shows one replacement rule either as a reader or as an editor, of which one is visible at a
 * time. A click, a key, the pencil or the accessible action leads to beginEditing(); finish() or
 * focus leaving both fields leads to commit(), which writes to the dictionary store. A changed
 * rule comes back through setRule(), which refreshes both views. If the store reports an error,
 * m_error keeps the editor open.
 */
#include "UI/Main/Dictionary/ReplacementRow.h"

#include "Text/DictionaryStore.h"
#include "UI/Glass/GlassAccessibility.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMotionHelpers.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/Dictionary/ReplacementsPanel.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolIconButton.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr double iconSize = 28;

// The leading stretch pushes the buttons to the right; adding them to the layout makes the frame
// their parent.
QWidget *actionsRow(const QList<QWidget *> &buttons)
{
    auto *frame = new QWidget;
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    for (QWidget *button : buttons)
        row->addWidget(button, 0, Qt::AlignVCenter);
    return frame;
}

// The reader as one pressable element: its name is the rule, its action
// opens the editor.
// The reader's mark: it is made before it has a row to sit in.
const char *const readerProperty = "replacementReader";

// The action's key is the untranslated text from editAction(), and only localizedActionName()
// translates it, so callers can match the key in any interface language.
class ReaderAccessible : public QAccessibleWidget
{
public:
    explicit ReaderAccessible(QWidget *reader)
        : QAccessibleWidget(reader, QAccessible::Button)
    {}

    QStringList actionNames() const override { return {editAction()}; }
    QString localizedActionName(const QString &name) const override
    {
        return name == editAction() ? ReplacementRow::tr("Edytuj regułę") : QString();
    }
    void doAction(const QString &name) override
    {
        if (name != editAction())
            return;
        // The row is looked up when the action runs, because the reader gets its place under the
        // row only after it is built. Without a row above it, nothing happens.
        for (QWidget *up = widget()->parentWidget(); up; up = up->parentWidget()) {
            if (auto *row = qobject_cast<ReplacementRow *>(up)) {
                row->beginEditing();
                return;
            }
        }
    }

    static QString editAction() { return QStringLiteral("Edytuj regułę"); }
};

// The editor is made of the same ReplacementColumns class, so the class name alone cannot tell
// them apart; only the marked reader becomes a button.
QAccessibleInterface *readerAccessible(QWidget *widget)
{
    if (widget->property(readerProperty).toBool())
        return new ReaderAccessible(widget);
    return nullptr;
}

GlassLabel *readerText(const QColor &color, bool semibold)
{
    QFont font = GlassFont::face(QStringLiteral("Inter-Regular"), 14);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    auto *label = new GlassLabel(QString(), font, color);
    label->setWrapping(2);
    return label;
}

} // namespace

// The order matters: showRule() writes into the labels and fields both builders create, and
// setEditing() needs the pencil and its spring. The text signals are connected last, so the first
// filling does not trigger them.
ReplacementRow::ReplacementRow(const ReplacementRule &rule, DictionaryStore &dictionary,
                               QWidget *parent)
    : GlassSpringBox({0.22, 0.7}, parent)
    , m_rule(rule)
    , m_dictionary(dictionary)
    , m_errorLine(new OptionalStatusLine(4))
{
    auto *stack = new QVBoxLayout(content());
    stack->setContentsMargins(0, 6, 0, 6);
    stack->setSpacing(4);
    m_reader = buildReader();
    m_editor = buildEditor();
    stack->addWidget(m_reader);
    stack->addWidget(m_editor);
    stack->addWidget(m_errorLine);
    content()->setMinimumHeight(46);
    showRule();
    setEditing(false);
    connect(qApp, &QApplication::focusChanged, this, &ReplacementRow::focusChanged);
    connect(m_triggersField, &QLineEdit::textChanged, this, &ReplacementRow::noteDirty);
    connect(m_replacementField, &QLineEdit::textChanged, this, &ReplacementRow::noteDirty);
}

// Besides being shown, this text is what isDirty() compares with: for the triggers "a" and "b" it
// is "a, b", so typing "a,b" counts as a change.
QString ReplacementRow::joined(const QStringList &triggers)
{
    return triggers.join(QStringLiteral(", "));
}

QWidget *ReplacementRow::buildReader()
{
    m_heardLabel = readerText(GlassColor::textSecondary, false);
    m_targetLabel = readerText(GlassColor::textPrimary, true);
    m_edit = new ToolIconButton(QStringLiteral("pencil"), tr("Edytuj regułę"), iconSize);
    auto *trash = new ToolIconButton(QStringLiteral("trash"), tr("Usuń regułę"), iconSize);
    connect(m_edit, &QAbstractButton::clicked, this, &ReplacementRow::beginEditing);
    connect(trash, &QAbstractButton::clicked, this, &ReplacementRow::remove);
    GlassAccessibility::registerClass("ReplacementColumns", readerAccessible);
    auto *reader =
        new ReplacementColumns(m_heardLabel, m_targetLabel, actionsRow({m_edit, trash}), true);
    reader->setProperty(readerProperty, true);
    reader->setToolTip(tr("Kliknij, aby edytować"));
    reader->setAccessibleDescription(tr("Edytuj regułę"));
    reader->setCursor(Qt::PointingHandCursor);
    reader->setAttribute(Qt::WA_Hover);
    // The reader needs focus to be reached by Tab and to get the key presses that eventFilter()
    // turns into editing.
    reader->setFocusPolicy(Qt::StrongFocus);
    reader->installEventFilter(this);
    // The pencil keeps its room while it is away, and fades in and out.
    m_pencil = new GlassSpring(this, 0, {0.22, 0.7});
    auto *fade = new QGraphicsOpacityEffect(m_edit);
    fade->setOpacity(0);
    m_edit->setGraphicsEffect(fade);
    QSizePolicy policy = m_edit->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_edit->setSizePolicy(policy);
    m_edit->installEventFilter(this);
    m_edit->setVisible(false);
    connect(m_pencil, &GlassSpring::changed, this, [this, fade](double opacity) {
        fade->setOpacity(opacity);
        // The target is checked too, because a fade-in also starts from opacity 0 and would
        // otherwise hide the pencil again at once.
        if (opacity <= 0 && m_pencil->target() <= 0)
            m_edit->setVisible(false);
    });
    return reader;
}

QWidget *ReplacementRow::buildEditor()
{
    m_triggersField = new GlassTextField(tr("Usłyszane"));
    m_replacementField = new GlassTextField(tr("Zamiana"));
    QFont semibold = m_replacementField->font();
    semibold.setWeight(QFont::DemiBold);
    m_replacementField->setFont(semibold);
    auto *save = new ToolIconButton(QStringLiteral("checkmark"), tr("Zapisz zmianę"), iconSize);
    auto *trash = new ToolIconButton(QStringLiteral("trash"), tr("Usuń regułę"), iconSize);
    // Return in either field saves both, just as the checkmark does.
    connect(m_triggersField, &QLineEdit::returnPressed, this, &ReplacementRow::finish);
    connect(m_replacementField, &QLineEdit::returnPressed, this, &ReplacementRow::finish);
    connect(save, &QAbstractButton::clicked, this, &ReplacementRow::finish);
    connect(trash, &QAbstractButton::clicked, this, &ReplacementRow::remove);
    return new ReplacementColumns(m_triggersField, m_replacementField, actionsRow({save, trash}),
                                  true);
}

// Watches the reader and its pencil. Returning true stops an event that has opened the editor from
// being handled further; the others go on to the base class.
bool ReplacementRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showPencil();
    if (watched == m_reader) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            showPencil();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                beginEditing();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                beginEditing();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return GlassSpringBox::eventFilter(watched, event);
}

// The pencil's own focus counts as well, so it stays when Tab moves from the reader onto it.
void ReplacementRow::showPencil()
{
    const bool shown = !m_editing && (m_reader->testAttribute(Qt::WA_UnderMouse) ||
                                      m_reader->hasFocus() || m_edit->hasFocus());
    // Made visible before the fade-in; hiding waits for the spring to reach zero, in the handler
    // set up by buildReader().
    if (shown)
        m_edit->setVisible(true);
    m_pencil->setTarget(shown ? 1 : 0);
}

// An unchanged rule is ignored, which keeps half-typed text when the same rule is passed in again.
// A changed one overwrites the fields, even in an open editor.
void ReplacementRow::setRule(const ReplacementRule &rule)
{
    if (rule == m_rule)
        return;
    m_rule = rule;
    showRule();
}

void ReplacementRow::showRule()
{
    const QString heard = joined(m_rule.triggers);
    m_heardLabel->setText(heard);
    m_targetLabel->setText(m_rule.replacement);
    m_reader->setAccessibleName(heard + QStringLiteral(" → ") + m_rule.replacement);
    m_triggersField->setText(heard);
    m_replacementField->setText(m_rule.replacement);
    // Needed besides the textChanged connections: after a save the fields may already hold the new
    // text, so setText() sends no signal although the rule they are compared with has changed.
    noteDirty();
}

// Asks for a spring only when the row turns from unchanged to changed or back; further typing
// within either state does nothing.
void ReplacementRow::noteDirty()
{
    if (const bool dirty = isDirty(); dirty != m_wasDirty) {
        m_wasDirty = dirty;
        springNextChange();
    }
}

bool ReplacementRow::isDirty() const
{
    return m_triggersField->text() != joined(m_rule.triggers) ||
           m_replacementField->text() != m_rule.replacement;
}

void ReplacementRow::beginEditing()
{
    setEditing(true);
    // After this round of events, so the field exists on screen.
    QTimer::singleShot(0, this, [this] {
        // Editing may have ended before the timer fires, and then focus must not go to a hidden
        // field.
        if (m_editing)
            m_triggersField->setFocus(Qt::OtherFocusReason);
    });
}

// Writes only a real change. Typing the original text back clears an earlier error without
// touching the store.
void ReplacementRow::commit()
{
    if (!isDirty()) {
        setError(std::nullopt);
        return;
    }
    ReplacementRule changed;
    // The id is kept so that the store updates this rule instead of adding another.
    changed.id = m_rule.id;
    changed.triggers = ReplacementsPanel::splitTriggers(m_triggersField->text());
    changed.replacement = m_replacementField->text();
    // The store's change comes back through setRule before this returns.
    setError(m_dictionary.upsert(changed));
}

// Saves and closes the editor, or leaves it open with the typed text when the store reports an
// error.
void ReplacementRow::finish()
{
    commit();
    if (m_error)
        return;
    setEditing(false);
    if (QWidget *focused = QApplication::focusWidget();
        focused == m_triggersField || focused == m_replacementField)
        focused->clearFocus();
}

// Runs for focus changes anywhere in the application. `now` is null when focus leaves it
// altogether, and that saves too. An error leaves the editor open, though without focus.
void ReplacementRow::focusChanged(QWidget *old, QWidget *now)
{
    if (!m_editing)
        return;
    const auto isOurs = [this](QWidget *widget) {
        return widget == m_triggersField || widget == m_replacementField;
    };
    // Only leaving both fields counts; Tab between them changes nothing.
    if (!isOurs(old) || isOurs(now))
        return;
    commit();
    if (!m_error)
        setEditing(false);
}

void ReplacementRow::remove()
{
    const QUuid id = m_rule.id;
    // Cleared first, so that a field losing focus during the removal does not make focusChanged()
    // commit and put the rule back under its id.
    m_editing = false;
    m_dictionary.removeRule(id);
}

void ReplacementRow::setEditing(bool editing)
{
    // Set before the editor is hidden, since hiding a focused field moves the focus and
    // focusChanged() must then see that editing is over.
    m_editing = editing;
    m_reader->setVisible(!editing);
    m_editor->setVisible(editing);
    showPencil();
}

// m_error is more than display: finish() and focusChanged() read it after commit() to decide
// whether the editor may close.
void ReplacementRow::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_errorLine->setStatus(m_error
                               ? std::optional<InlineStatus>({*m_error, InlineStatus::Tone::error})
                               : std::nullopt);
}
