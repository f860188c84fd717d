/*
 * Turns a meeting record, a recording flag and an optional pending question into the question tab,
 * and redraws the tab whole when one of them changes what is shown. setState() compares new inputs
 * with the kept ones and calls build(), which replaces the body widget; typing touches just
 * m_draft and refreshControls(). send() and confirmClear() hand the work to the host's callbacks,
 * and the outcome comes back as a new setState(). The draft lives outside the widgets, so a
 * rebuild puts it back in the new field.
 */
#include "UI/Meetings/MeetingAskView.h"

#include "Meetings/AI/MeetingNotesDocument.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Meetings/MeetingConversation.h"
#include "UI/Meetings/MeetingNotesSections.h"
#include "UI/Meetings/MeetingQuestionBubble.h"
#include "UI/Meetings/MeetingSuggestionChips.h"
#include "UI/Meetings/MeetingViewKit.h"

#include <QBoxLayout>

MeetingAskView::MeetingAskView(const MeetingRecord &meeting, bool isRecording,
                               std::optional<QString> pendingQuestion, Actions actions,
                               QWidget *parent)
    : QWidget(parent)
    , m_meeting(meeting)
    , m_isRecording(isRecording)
    , m_pending(std::move(pendingQuestion))
    , m_actions(std::move(actions))
{
    // build() reaches this column through layout(), so it has to be installed before the first
    // build.
    MeetingViewKit::column(0, this);
    build();
}

QStringList MeetingAskView::suggestions()
{
    return {tr("Co ustaliliśmy?"), tr("Jakie są zadania i kto je robi?"), tr("O co pytał klient?")};
}

// The order of the tests is the precedence: recording beats a pending question, and a pending
// question beats the stored ones. A meeting with three answered questions and a fourth being
// answered is `pending`, not `withQuestions`.
MeetingAskView::State MeetingAskView::state(const MeetingRecord &meeting, bool isRecording,
                                            const std::optional<QString> &pending)
{
    if (isRecording)
        return State::recording;
    if (pending)
        return State::pending;
    return meeting.questions.isEmpty() ? State::empty : State::withQuestions;
}

void MeetingAskView::setState(const MeetingRecord &meeting, bool isRecording,
                              std::optional<QString> pendingQuestion)
{
    // Of the record, the tab draws just the questions. A change elsewhere, a new title for
    // instance, swaps the record and leaves the widgets alone, so the field keeps its cursor and
    // focus.
    if (meeting.questions == m_meeting.questions && isRecording == m_isRecording &&
        pendingQuestion == m_pending) {
        m_meeting = meeting;
        return;
    }
    // Compares old with new, so it has to be worked out before the members are overwritten.
    const bool scroll =
        meeting.questions.size() != m_meeting.questions.size() || pendingQuestion != m_pending;
    m_meeting = meeting;
    m_isRecording = isRecording;
    m_pending = std::move(pendingQuestion);
    build();
    // The recording layout has no conversation, so the pointer can be null after build().
    if (scroll && m_conversation)
        m_conversation->scrollToEnd();
}

bool MeetingAskView::isBlank() const
{
    return m_draft.trimmed().isEmpty();
}

// The one way out for a question, whether it comes from the field, the button or a suggestion
// chip. Blank text and a second question while one is pending are dropped here, so the callers
// need no checks of their own.
void MeetingAskView::send(const QString &text)
{
    // A copy: the field and the button pass m_draft itself, which is cleared below.
    const QString question = text.trimmed();
    if (question.isEmpty() || m_pending)
        return;
    if (m_actions.onAsk)
        m_actions.onAsk(question);
    // QLineEdit::clear() does not emit textEdited, so emptying the field would leave the draft as
    // it was; both are cleared.
    m_draft.clear();
    if (m_field)
        m_field->clear();
    refreshControls();
}

// m_confirmation is a QPointer and falls back to null when the sheet is destroyed, so one sheet at
// a time can be open and a later call can open a new one.
void MeetingAskView::confirmClear()
{
    if (m_confirmation || m_pending)
        return;
    m_confirmation = confirmDestructive(this, tr("Wyczyścić pytania?"),
                                        tr("Pytania i odpowiedzi o to spotkanie znikną."),
                                        tr("Wyczyść"), [this] {
                                            if (m_actions.onClear)
                                                m_actions.onClear();
                                        });
}

// Makes the block for one stored question: its bubble, then the answer or an error line. A
// question with neither answer nor error text gets the general message about an empty answer. The
// block has no parent until the conversation's layout takes it.
QWidget *MeetingAskView::exchange(const MeetingQuestion &question)
{
    auto *block = new QWidget;
    QBoxLayout *column = MeetingViewKit::column(8, block);
    column->addWidget(new MeetingQuestionBubble(question.question));
    if (question.hasAnswer()) {
        column->addWidget(new MeetingNotesSections({MeetingNotesDocument(*question.answer),
                                                    {},
                                                    {},
                                                    m_actions.onPlay,
                                                    m_actions.openLink}));
    } else {
        auto *failure = new ToolStatusLine(
            question.error.value_or(tr("AI zwróciło pustą odpowiedź.")), InlineStatus::Tone::error);
        failure->setContentsMargins(0, 4, 0, 4);
        column->addWidget(failure);
    }
    return block;
}

void MeetingAskView::build()
{
    // A signal from inside the old body can lead here, as when Return in the field reaches the
    // host and the host calls setState(). So the body is hidden and taken out of the layout now,
    // and destroyed once that signal has returned.
    if (m_body) {
        m_body->hide();
        layout()->removeWidget(m_body);
        m_body->deleteLater();
    }
    // The recording branch returns before making any of these. Nulling them first lets
    // refreshControls() and setState() tell what exists by testing the pointer.
    m_conversation = nullptr;
    m_field = nullptr;
    m_send = m_clear = nullptr;
    m_chips = nullptr;
    m_caption = nullptr;
    m_body = new QWidget(this);
    layout()->addWidget(m_body);
    const State current = state();
    if (current == State::recording) {
        QBoxLayout *column = MeetingViewKit::column(0, m_body);
        column->addSpacing(6);
        m_caption = new ToolCaption(tr("Zapytaj działa po zakończeniu spotkania."));
        column->addWidget(m_caption);
        column->addStretch(1);
        return;
    }
    QBoxLayout *column = MeetingViewKit::column(12, m_body);
    column->setContentsMargins(0, 0, 0, 4);
    m_conversation = new MeetingConversation(18);
    QList<QWidget *> entries;
    if (current == State::empty) {
        m_caption = new ToolCaption(tr("Zapytaj o cokolwiek z tego spotkania. Odpowiedź wskaże "
                                       "momenty rozmowy, z których pochodzi."));
        entries.append(m_caption);
    }
    for (const MeetingQuestion &question : m_meeting.questions)
        entries.append(exchange(question));
    // Goes after the stored questions, so the newest exchange is the one at the end that the
    // conversation scrolls to.
    if (m_pending) {
        auto *pending = new QWidget;
        QBoxLayout *block = MeetingViewKit::column(10, pending);
        block->addWidget(new MeetingQuestionBubble(*m_pending));
        block->addWidget(MeetingViewKit::progressLine(tr("Szukam odpowiedzi...")));
        entries.append(pending);
    }
    m_conversation->setEntries(entries);
    column->addWidget(m_conversation, 1);
    if (current == State::empty) {
        // With a first question pending the state is `pending`, so the chips and the caption are
        // gone as soon as something has been asked.
        m_chips =
            new MeetingSuggestionChips(suggestions(), [this](const QString &text) { send(text); });
        column->addWidget(m_chips);
    }
    QBoxLayout *input = MeetingViewKit::row(8);
    // Goes by the stored questions, not by the state: while a further question is pending the
    // button stays in place and refreshControls() disables it.
    if (!m_meeting.questions.isEmpty()) {
        m_clear = new ToolIconButton(QStringLiteral("trash"),
                                     tr("Usuń pytania i odpowiedzi o to spotkanie"), 32);
        connect(m_clear, &QAbstractButton::clicked, this, &MeetingAskView::confirmClear);
        input->addWidget(m_clear);
    }
    m_field = new GlassTextField(tr("Zapytaj o to spotkanie..."));
    // setText() does not emit textEdited, so putting the draft back does not run the handler
    // below.
    m_field->setText(m_draft);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft = text;
        refreshControls();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { send(m_draft); });
    input->addWidget(m_field, 1);
    m_send = new GlassButton(QString(), QStringLiteral("arrow.up"),
                             GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::accent));
    m_send->setToolTip(tr("Zapytaj"));
    m_send->setAccessibleName(tr("Zapytaj"));
    connect(m_send, &QAbstractButton::clicked, this, [this] { send(m_draft); });
    input->addWidget(m_send);
    column->addLayout(input);
    refreshControls();
    m_conversation->scrollToEnd();
}

// A pending question locks the field and both buttons; otherwise sending needs a draft that is
// more than spaces. A draft of two spaces leaves the send button off.
void MeetingAskView::refreshControls()
{
    const bool pending = m_pending.has_value();
    if (m_field)
        m_field->setEnabled(!pending);
    if (m_send)
        m_send->setEnabled(!pending && !isBlank());
    if (m_clear)
        m_clear->setEnabled(!pending);
}

ConfirmSheet *MeetingAskView::confirmation() const
{
    return m_confirmation;
}
