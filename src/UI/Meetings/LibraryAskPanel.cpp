/*
 * Builds a sheet whose contents mirror the library state held by the shared MeetingAskRuns object.
 * The panel keeps just the unsent draft, so closing it loses no answers. A question comes from a
 * suggestion chip or from the field, passes through ask() to the runner, and returns as a change
 * signal. That signal makes refresh() rebuild the conversation from scratch, while
 * refreshControls() handles the cheaper update of field and button on each keystroke.
 */
#include "UI/Meetings/LibraryAskPanel.h"

#include "Meetings/MeetingAskRuns.h"
#include "UI/Glass/DuskBackground.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/SheetPlacement.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Meetings/LibraryAnswerView.h"
#include "UI/Meetings/MeetingConversation.h"
#include "UI/Meetings/MeetingQuestionBubble.h"
#include "UI/Meetings/MeetingSuggestionChips.h"
#include "UI/Meetings/MeetingViewKit.h"

#include <QBoxLayout>
#include <QStackedLayout>

// The child widgets start without a parent and get one when the layouts below take them in. The
// runner is held by reference, so it must outlive the panel. The chip callback captures this but
// runs on a press, after construction.
LibraryAskPanel::LibraryAskPanel(MeetingAskRuns &runs, Actions actions, QWidget *parent)
    : QDialog(parent)
    , m_runs(runs)
    , m_actions(std::move(actions))
    , m_conversation(new MeetingConversation(22))
    , m_chips(new MeetingSuggestionChips(suggestions(),
                                         [this](const QString &question) { ask(question); }))
    , m_field(new GlassTextField(tr("Zapytaj o wszystkie spotkania...")))
    , m_send(new GlassButton(QString(), QStringLiteral("arrow.up"),
                             GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::accent)))
    , m_close(new ToolIconButton(QStringLiteral("xmark"), tr("Zamknij"), 32))
{
    setWindowTitle(tr("Zapytaj wszystkie spotkania"));
    setWindowModality(Qt::WindowModal);
    SheetPlacement::makeSheet(*this);
    setMinimumSize(560, 460);
    setMaximumSize(860, 980);
    resize(640, 620);
    auto *stack = new QStackedLayout(this);
    // StackAll shows both pages at once, one over the other, instead of just the current one. The
    // raise() below keeps the controls above the backdrop, where they can be seen and clicked.
    stack->setStackingMode(QStackedLayout::StackAll);
    auto *content = new QWidget;
    stack->addWidget(content);
    stack->addWidget(new DuskBackground(WindowBackdropRole::sheet, true));
    content->raise();

    QBoxLayout *column = MeetingViewKit::column(0, content);
    auto *header = new QWidget;
    QBoxLayout *headerRow = MeetingViewKit::row(14, header);
    headerRow->setContentsMargins(24, 20, 24, 12);
    headerRow->addWidget(new GlassIconBadge(QStringLiteral("bubble.left.and.text.bubble.right"), 34,
                                            PevrinColor::brandViolet),
                         0, Qt::AlignTop);
    QBoxLayout *titles = MeetingViewKit::column(4);
    auto *title = new GlassLabel(tr("Zapytaj wszystkie spotkania"),
                                 GlassFont::display(15, QFont::DemiBold), GlassColor::textPrimary);
    title->setAccessibleName(tr("Zapytaj wszystkie spotkania"));
    titles->addWidget(title);
    titles->addWidget(
        new ToolCaption(tr("Odpowiedź z Twoich spotkań, ze źródłami i odnośnikami do "
                           "momentów rozmowy. Pytania znikają po zamknięciu Velmora.")));
    headerRow->addLayout(titles, 1);
    headerRow->addSpacing(10);
    headerRow->addWidget(m_close, 0, Qt::AlignTop);
    column->addWidget(header);

    auto *middle = new QWidget;
    QBoxLayout *middleColumn = MeetingViewKit::column(0, middle);
    middleColumn->setContentsMargins(24, 0, 24, 0);
    middleColumn->addWidget(m_conversation);
    column->addWidget(middle, 1);

    auto *bottom = new QWidget;
    QBoxLayout *bottomColumn = MeetingViewKit::column(10, bottom);
    bottomColumn->setContentsMargins(24, 8, 24, 20);
    bottomColumn->addWidget(m_chips);
    QBoxLayout *input = MeetingViewKit::row(8);
    input->addWidget(m_field, 1);
    m_send->setToolTip(tr("Zapytaj"));
    m_send->setAccessibleName(tr("Zapytaj"));
    input->addWidget(m_send);
    bottomColumn->addLayout(input);
    column->addWidget(bottom);

    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_send, &QAbstractButton::clicked, this, &LibraryAskPanel::sendDraft);
    connect(m_field, &QLineEdit::returnPressed, this, &LibraryAskPanel::sendDraft);
    // textEdited reports typing but not programmatic changes such as clear(), so code that empties
    // the field must also reset m_draft and refresh the controls itself, as ask() does.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft = text;
        refreshControls();
    });
    // Both signals lead to the same full rebuild, so the order in which the runner emits them does
    // not matter here. The direct call below fills the panel with answers or a running question
    // that existed before it was opened.
    connect(&m_runs, &MeetingAskRuns::libraryAnswersChanged, this, &LibraryAskPanel::refresh);
    connect(&m_runs, &MeetingAskRuns::libraryPendingChanged, this, &LibraryAskPanel::refresh);
    refresh();
}

QStringList LibraryAskPanel::suggestions()
{
    return {tr("Co ustaliliśmy w tym tygodniu?"), tr("Jakie zadania są na mnie?"),
            tr("Co klienci mówili o cenie?")};
}

// A running question wins over earlier answers: with two answers stored and a third question in
// progress this returns pending, not answered.
LibraryAskPanel::State LibraryAskPanel::state() const
{
    if (m_runs.libraryPending())
        return State::pending;
    return m_runs.libraryAnswers().isEmpty() ? State::empty : State::answered;
}

// Clears the draft only when the runner accepts the question, so a refused one stays in the field
// for another try. An accepted chip question also discards whatever was typed. From sendDraft()
// the parameter refers to m_draft itself, so it must not be read after the clear.
void LibraryAskPanel::ask(const QString &question)
{
    if (m_runs.askLibrary(question)) {
        m_draft.clear();
        m_field->clear();
        refreshControls();
    }
}

// Return in the field reaches this without passing through the send button, so the conditions that
// disable the button are checked again here.
void LibraryAskPanel::sendDraft()
{
    if (m_runs.libraryPending() || m_draft.trimmed().isEmpty())
        return;
    ask(m_draft);
}

// Creates new widgets for the whole history each time, answers first and the running question
// last, then hands them over in one call.
void LibraryAskPanel::refresh()
{
    QList<QWidget *> entries;
    const State current = state();
    if (current == State::empty) {
        entries.append(new ToolCaption(
            tr("Zapytaj o cokolwiek ze spotkań i notatek na tym komputerze. Velmora znajdzie "
               "pasujące rozmowy i notatki i pokaże, skąd pochodzi odpowiedź.")));
    }
    for (const LibraryAnswer &answer : m_runs.libraryAnswers()) {
        entries.append(new LibraryAnswerView(
            answer, {m_actions.onOpen, m_actions.onOpenNote, m_actions.openLink}));
    }
    // The runner's answer list does not supply this block: it shows the question with a progress
    // line while it is pending, and the next refresh drops it once pending is cleared.
    if (const std::optional<QString> &pending = m_runs.libraryPending()) {
        auto *block = new QWidget;
        QBoxLayout *column = MeetingViewKit::column(10, block);
        column->addWidget(new MeetingQuestionBubble(*pending));
        column->addWidget(MeetingViewKit::progressLine(tr("Szukam w spotkaniach...")));
        entries.append(block);
    }
    m_conversation->setEntries(entries);
    // Scrolling comes after the entries are set, so that the end reached is that of the new list,
    // where the latest question stands.
    m_conversation->scrollToEnd();
    m_chips->setVisible(current == State::empty);
    refreshControls();
}

// Locks the field during a run and enables sending only for a draft with visible text: "  " trims
// to nothing and leaves the button disabled, while " a " enables it.
void LibraryAskPanel::refreshControls()
{
    const bool pending = m_runs.libraryPending().has_value();
    m_field->setEnabled(!pending);
    m_send->setEnabled(!pending && !m_draft.trimmed().isEmpty());
}
