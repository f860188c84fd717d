/*
 * Renders one meeting's AI notes as a content widget that is thrown away and rebuilt whenever the
 * record, run state, template choice or ticked tasks change. build() picks the layout, tries the
 * full toolbar, falls back to a compact one when it is too wide, and adds the banner, notes or
 * caption below. User actions leave through the callbacks in Actions, and results come back
 * through setState(). The part pointers refer to the current content only, so each rebuild resets
 * them.
 */
#include "UI/Meetings/MeetingAINotesView.h"

#include "Meetings/AI/BuiltInMeetingTemplates.h"
#include "Meetings/AI/MeetingNotesDocument.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/MainBanners.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Meetings/MeetingMenuButton.h"
#include "UI/Meetings/MeetingNotesSections.h"
#include "UI/Meetings/MeetingViewKit.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QResizeEvent>

MeetingAINotesView::MeetingAINotesView(const MeetingRecord &meeting, bool isPending, bool isRunning,
                                       Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_meeting(meeting)
    , m_isPending(isPending)
    , m_isRunning(isRunning)
    , m_actions(std::move(actions))
{
    // Installs the outer layout that build() reaches through layout(), so it has to come first.
    MeetingViewKit::column(0, this);
    build();
}

void MeetingAINotesView::setState(const MeetingRecord &meeting, bool isPending, bool isRunning)
{
    // An unchanged state returns early, which spares the existing widgets a needless rebuild. A
    // template picked by the user is kept in m_templateID and still applies after a new record
    // arrives.
    if (meeting == m_meeting && isPending == m_isPending && isRunning == m_isRunning)
        return;
    m_meeting = meeting;
    m_isPending = isPending;
    m_isRunning = isRunning;
    build();
}

std::optional<QString> MeetingAINotesView::notes(const MeetingRecord &meeting)
{
    if (meeting.summary && !meeting.summary->trimmed().isEmpty())
        return meeting.summary;
    return std::nullopt;
}

// Unlike notes(), this does not trim: an error made of spaces still counts as one.
std::optional<QString> MeetingAINotesView::error(const MeetingRecord &meeting)
{
    if (meeting.summaryError && !meeting.summaryError->isEmpty())
        return meeting.summaryError;
    return std::nullopt;
}

// An error takes precedence over notes, so a failed rewrite offers a retry even though older notes
// are still shown. Only the first writing gets the accent style.
MeetingAINotesView::Action MeetingAINotesView::action(bool hasError, bool hasNotes)
{
    if (hasError)
        return {tr("Spróbuj ponownie"), QStringLiteral("arrow.clockwise"), false};
    if (hasNotes)
        return {tr("Wygeneruj ponownie"), QStringLiteral("arrow.clockwise"), false};
    return {tr("Napisz notatki"), QStringLiteral("sparkles"), true};
}

// The user's pick in this view comes first, then the template stored with the summary, and last a
// choice based on the meeting title.
const MeetingTemplate &MeetingAINotesView::currentTemplate() const
{
    if (m_templateID)
        return BuiltInMeetingTemplates::templateWithID(m_templateID);
    if (m_meeting.summaryTemplateID)
        return BuiltInMeetingTemplates::templateWithID(m_meeting.summaryTemplateID);
    return BuiltInMeetingTemplates::pick(m_meeting.title);
}

// The bare progress line appears only when work is pending, has not started running and there are
// no notes to show. Once it runs, the toolbar layout takes over with its own progress line.
MeetingAINotesView::Layout MeetingAINotesView::layoutKind() const
{
    return m_isPending && !notes(m_meeting) && !m_isRunning ? Layout::writingOnly : Layout::toolbar;
}

void MeetingAINotesView::chooseTemplate(const QString &id)
{
    m_templateID = id;
    build();
}

// Despite its name this replaces the whole set: the caller passes all ticked tasks, not just the
// one that changed.
void MeetingAINotesView::toggle(const QSet<int> &tasks)
{
    m_toggled = tasks;
    build();
}

void MeetingAINotesView::pressAction()
{
    if (m_actions.onRegenerate)
        m_actions.onRegenerate(currentTemplate().id);
}

// Besides returning the bar, this overwrites m_template, m_action and m_copy. A caller that builds
// a bar just to measure it must restore them or build another bar afterwards.
QWidget *MeetingAINotesView::toolbar(bool compact)
{
    auto *bar = new QWidget;
    QBoxLayout *row = MeetingViewKit::row(10, bar);
    const MeetingTemplate &current = currentTemplate();
    QMenu *menu = MeetingMenuButton::menu(nullptr);
    menu->addSection(tr("Szablon"));
    for (const MeetingTemplate &item : BuiltInMeetingTemplates::all()) {
        QAction *choice = menu->addAction(item.name);
        choice->setCheckable(true);
        choice->setChecked(item.id == current.id);
        // The lambda keeps its own copy of the id, since it runs long after this loop has ended.
        const QString id = item.id;
        connect(choice, &QAction::triggered, this, [this, id] { chooseTemplate(id); });
    }
    m_template =
        MeetingMenuButton::make(compact ? current.name : tr("Szablon: %1").arg(current.name),
                                QStringLiteral("doc.text"), menu);
    m_template->setToolTip(tr("Rodzaj spotkania, pod który AI pisze notatki"));
    m_template->setEnabled(!m_isRunning);
    row->addWidget(m_template);
    if (m_isRunning) {
        row->addWidget(MeetingViewKit::progressLine(tr("Piszę notatki...")));
        m_action = nullptr;
    } else {
        const Action look = action(error(m_meeting).has_value(), notes(m_meeting).has_value());
        auto *button = new GlassButton(
            look.title, look.symbol,
            GlassButtonStyle::smallCapsule(look.accent ? GlassButtonStyle::Kind::accent
                                                       : GlassButtonStyle::Kind::neutral));
        connect(button, &QAbstractButton::clicked, this, &MeetingAINotesView::pressAction);
        m_action = button;
        row->addWidget(button);
    }
    row->addStretch(1);
    m_copy = nullptr;
    if (const std::optional<QString> text = notes(m_meeting)) {
        QAbstractButton *copy = nullptr;
        if (compact) {
            copy = new ToolIconButton(QStringLiteral("doc.on.doc"),
                                      tr("Kopiuj notatki AI jako Markdown"), 32);
        } else {
            copy = new GlassButton(tr("Kopiuj"), QStringLiteral("doc.on.doc"),
                                   GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral));
            copy->setToolTip(tr("Kopiuj notatki AI jako Markdown"));
        }
        // Captured by value, so the button copies the text that was on display when the bar was
        // built.
        const QString markdown = *text;
        connect(copy, &QAbstractButton::clicked, this, [this, markdown] {
            if (m_actions.onCopy)
                m_actions.onCopy(markdown);
        });
        m_copy = copy;
        row->addWidget(copy);
    }
    return bar;
}

void MeetingAINotesView::build()
{
    // A press inside the old content may be what rebuilds it.
    if (m_content) {
        // Deletion waits for the event loop, so the old content is hidden and taken out of the
        // layout at once to keep it from showing beside the new one.
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    // Cleared before the early return below, so the accessors give null for parts that are not
    // shown instead of pointing into content about to be deleted.
    m_action = m_copy = m_template = nullptr;
    m_banner = m_caption = m_sections = nullptr;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    QBoxLayout *column = MeetingViewKit::column(16, m_content);
    if (layoutKind() == Layout::writingOnly) {
        column->addWidget(MeetingViewKit::progressLine(tr("Piszę notatki...")));
        return;
    }
    QWidget *full = toolbar(false);
    // A width of zero or less says nothing about the space available, so the full bar is kept
    // then.
    const bool fits = width() <= 0 || full->sizeHint().width() <= width();
    m_compact = !fits;
    if (m_compact) {
        // This bar was never shown or connected to a running press, so it can go immediately. The
        // compact one built next replaces the member pointers that referred to it.
        delete full;
        column->addWidget(toolbar(true));
    } else {
        column->addWidget(full);
    }
    const std::optional<QString> text = notes(m_meeting);
    const std::optional<QString> failure = error(m_meeting);
    // An old failure is held back during a run and returns if the record still carries it
    // afterwards.
    if (failure && !m_isRunning) {
        m_banner =
            new MainBanner(QStringLiteral("exclamationmark.triangle"), MainBanner::Tone::warning,
                           *failure, GlassSurfaceKind::raised, {});
        column->addWidget(m_banner);
    }
    if (text) {
        m_sections = new MeetingNotesSections({MeetingNotesDocument(*text), m_toggled,
                                               [this](QSet<int> tasks) { toggle(tasks); },
                                               m_actions.onPlay, m_actions.openLink});
        // Existing notes stay readable but dimmed while their replacement is being written.
        if (m_isRunning) {
            auto *dim = new QGraphicsOpacityEffect(m_sections);
            dim->setOpacity(0.4);
            m_sections->setGraphicsEffect(dim);
        }
        column->addWidget(m_sections);
    } else if (!m_isRunning && !failure) {
        m_caption = new ToolCaption(
            tr("To spotkanie nie ma jeszcze notatek AI. Wybierz szablon i napisz je."));
        column->addWidget(m_caption);
    }
}

// Measures a throwaway full bar, whichever bar is on show, so the same width leads to the same
// choice in both directions. If the full bar needs 420 and the new width is 400, the view turns
// compact; at 420 it turns back.
void MeetingAINotesView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (layoutKind() == Layout::writingOnly)
        return;
    // toolbar() is about to point these members at the probe's buttons. Without saving and
    // restoring them, they would dangle once the probe is deleted.
    QAbstractButton *action = m_action, *copy = m_copy, *menu = m_template;
    QWidget *probe = toolbar(false);
    const bool compact = probe->sizeHint().width() > event->size().width();
    delete probe;
    m_action = action;
    m_copy = copy;
    m_template = menu;
    // Rebuilding only when the choice flips avoids recreating the notes on each step of a window
    // drag.
    if (compact != m_compact)
        build();
}
