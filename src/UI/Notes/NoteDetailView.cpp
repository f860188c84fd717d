/*
 * Shows one note for editing, with its recording and the actions that work on it. load() reads the
 * record and gives it to a NoteDraft, which collects typed edits and stores them through save();
 * refresh() then derives what is visible and enabled from the record and a few flags. Dictation,
 * AI, restoring and retrying flush the draft first, because they are given only the note's id.
 * Their tasks, like the one started on leaving, can outlive the view: they share the draft and use
 * plain pointers to services, which must live longer.
 */
#include "UI/Notes/NoteDetailView.h"

#include "App/Base/AppLanguage.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Dictation/RecorderCoordinator.h"
#include "Meetings/MeetingDateText.h"
#include "Notes/NoteActions.h"
#include "Notes/NoteTitles.h"
#include "Support/Clock/LocalTimeZone.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"
#include "Support/StoredMessage.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/History/HistoryReprocessMenu.h"
#include "UI/Main/Player/AudioPlayerView.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolSpinner.h"
#include "UI/Main/Tools/ToolStatusLine.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimeZone>
#include <QVBoxLayout>

#include <utility>

namespace {

void paintText(QWidget *field, const QFont &font, const QColor &color)
{
    field->setFont(font);
    QPalette palette = field->palette();
    // A transparent base lets the glass behind the field show through.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::PlaceholderText, GlassColor::textTertiary);
    palette.setColor(QPalette::Highlight, withOpacity(GlassColor::accent, 0.7));
    field->setPalette(palette);
}

} // namespace

NoteDetailView::NoteDetailView(QUuid noteID, int reloadToken, NoteDetailServices services,
                               QWidget *parent)
    : GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 12}, parent)
    , m_noteID(noteID)
    , m_reloadToken(reloadToken)
    , m_services(std::move(services))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_content = buildContent();
    rows()->addWidget(m_content, 1);
    // Stays hidden until load() has a note; refresh() decides from then on.
    m_content->hide();
    // Taken before watching starts, so phaseChanged() has a true value to compare the first call
    // with.
    m_lastPhase = m_services.dictation.phase();
    if (m_services.watchPhase)
        m_services.watchPhase(this, [this] { phaseChanged(); });
    // A QCoro task starts at once and runs on when its handle is dropped, so the result need not
    // be kept.
    auto loading = load(++m_generation);
    Q_UNUSED(loading);
}

NoteDetailView::~NoteDetailView()
{
    // The task works on its arguments alone, since the view is gone before it ends. Its share of
    // the draft keeps unsaved text alive until it is flushed, and isDictatingHere() has to be
    // asked now, while the members still exist.
    auto leaving = leaveTask(m_draft, &m_services.actions, m_noteID, isDictatingHere());
    Q_UNUSED(leaving);
}

QWidget *NoteDetailView::buildContent()
{
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *titleRow = new QVBoxLayout;
    titleRow->setSpacing(4);
    m_title = new QLineEdit(content);
    m_title->setFrame(false);
    m_title->setAccessibleName(tr("Tytuł"));
    paintText(m_title, GlassFont::display(19, QFont::DemiBold), GlassColor::textPrimary);
    m_title->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // Lets eventFilter() turn away dragged files.
    m_title->installEventFilter(this);
    m_date = new GlassLabel(QString(), GlassFont::ui(12, QFont::Normal), GlassColor::textSecondary,
                            content);
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_date);
    column->addLayout(titleRow);

    // An empty slot holds the player's place in the column; refresh() puts a player in when the
    // recording is on disk.
    m_playerSlot = new QWidget(content);
    auto *playerLayout = new QVBoxLayout(m_playerSlot);
    playerLayout->setContentsMargins(0, 0, 0, 0);
    m_playerSlot->hide();
    column->addWidget(m_playerSlot);

    m_errorRow = new QWidget(content);
    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(10);
    m_errorLine = new ToolStatusLine(QString(), InlineStatus::Tone::error, m_errorRow);
    m_retry = new GlassButton(tr("Spróbuj ponownie"),
                              GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral),
                              m_errorRow);
    m_retrySpinner = new ToolSpinner(14, m_errorRow);
    m_retrySpinner->hide();
    errorLayout->addWidget(m_errorLine, 1);
    errorLayout->addSpacing(6);
    errorLayout->addWidget(m_retry);
    errorLayout->addWidget(m_retrySpinner);
    m_errorRow->hide();
    column->addWidget(m_errorRow);
    connect(m_retry, &QAbstractButton::clicked, this, &NoteDetailView::retry);

    m_editorSurface = new GlassSurfaceWidget(
        GlassSurfaceKind::track, GlassShape::roundedRectangle(14), std::nullopt, false, content);
    auto *editorLayout = new QVBoxLayout(m_editorSurface);
    // The top and bottom margins count towards the minimum height below: with a line spacing of 20
    // it comes to 4 * 20 + 10 + 10 = 100.
    editorLayout->setContentsMargins(8, 10, 8, 10);
    m_editor = new QPlainTextEdit(m_editorSurface);
    // Tab moves on to the next control, as everywhere else on the page.
    m_editor->setTabChangesFocus(true);
    // It wraps at its width, long words too: nothing lies to the side.
    m_editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scrolling text field gets its drag events on the viewport, so the filter belongs there and
    // not on the editor.
    m_editor->viewport()->installEventFilter(this);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setBackgroundVisible(false);
    m_editor->document()->setDocumentMargin(0);
    paintText(m_editor, GlassFont::ui(14, QFont::Normal), GlassColor::textPrimary);
    // The placeholder shows only while the body is empty: a single space hides it.
    m_editor->setPlaceholderText(
        tr("Pisz albo dyktuj. Gdy masz włączone AI, nada notatce krótki tytuł."));
    m_editor->setAccessibleName(tr("Treść notatki"));
    editorLayout->addWidget(m_editor);
    m_editorSurface->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Room for a few lines of the body whatever else the detail shows.
    m_editorSurface->setMinimumHeight(4 * m_editor->fontMetrics().lineSpacing() +
                                      editorLayout->contentsMargins().top() +
                                      editorLayout->contentsMargins().bottom());
    // refresh() casts this effect without a check, so the surface must keep an opacity effect for
    // as long as it lives.
    m_editorSurface->setGraphicsEffect(new QGraphicsOpacityEffect(m_editorSurface));
    column->addWidget(m_editorSurface, 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_dictate =
        new GlassButton(tr("Dyktuj"), QStringLiteral("mic.fill"),
                        GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), content);
    m_stopDictation = new GlassButton(
        tr("Zakończ dyktowanie"), QStringLiteral("stop.fill"),
        GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::destructive), content);
    // Both buttons lead to toggleDictation(), which decides by the state whether to start or stop;
    // refresh() keeps just one of them visible.
    for (GlassButton *button : {m_dictate, m_stopDictation}) {
        button->setToolTip(tr("Podyktuj dalszy ciąg tej notatki"));
        connect(button, &QAbstractButton::clicked, this, &NoteDetailView::toggleDictation);
        actions->addWidget(button);
    }
    m_stopDictation->hide();
    m_menu = new HistoryReprocessMenu(
        tr("Uporządkuj przez AI"), tr("Przepisz notatkę wybranym trybem AI"),
        [this](const AIMode &mode) { runAI(mode); }, content);
    m_menu->setModes(m_services.aiModes);
    actions->addWidget(m_menu);
    m_restore =
        new GlassButton(tr("Przywróć oryginał"),
                        GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), content);
    m_restore->setToolTip(tr("Wróć do tekstu sprzed AI"));
    m_restore->hide();
    connect(m_restore, &QAbstractButton::clicked, this, &NoteDetailView::restore);
    actions->addWidget(m_restore);
    actions->addStretch(1);
    actions->addSpacing(6);
    m_delete = new ToolIconButton(QStringLiteral("trash"), tr("Usuń notatkę"), 32, content);
    // Nothing happens before a note is loaded. The record handed over is the last one read, so
    // text typed since then is not in it.
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        if (m_note && m_services.onDelete)
            m_services.onDelete(*m_note);
    });
    actions->addWidget(m_delete);
    column->addLayout(actions);

    m_actionErrorLine = new ToolStatusLine(QString(), InlineStatus::Tone::error, content);
    m_actionErrorLine->hide();
    column->addWidget(m_actionErrorLine);

    // textEdited comes from the user's typing and not from setText(), so a title set by the view
    // is no edit.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_draft)
            m_draft->editTitle(text);
    });
    // textChanged also comes when the text is set by code or only its formatting changes. The
    // comparison keeps such signals from counting as edits.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_draft && m_editor->toPlainText() != m_draft->body())
            m_draft->editBody(m_editor->toPlainText());
    });
    return content;
}

GlassButton *NoteDetailView::dictateButton() const
{
    // Gives the button that refresh() leaves visible.
    return isDictatingHere() ? m_stopDictation : m_dictate;
}

void NoteDetailView::setReloadToken(int token)
{
    // Only a difference counts, not a direction: going from 3 back to 2 reloads as well.
    if (token == m_reloadToken)
        return;
    m_reloadToken = token;
    // Each load gets its own number. If load 2 is still waiting when load 3 starts, 2 no longer
    // equals m_generation and its result is dropped.
    auto loading = load(++m_generation);
    Q_UNUSED(loading);
}

bool NoteDetailView::isDictatingHere() const
{
    // The preview flag wins without asking the coordinator.
    if (m_previewDictating)
        return true;
    // Both halves are needed: the id leaves out takes that go elsewhere, the phase leaves out a
    // take that has not begun or is over. Transcribing and enhancing still count, as the text has
    // yet to arrive.
    return m_dictatingInto == m_noteID && m_services.dictation.phase() != DictationPhase::idle;
}

bool NoteDetailView::isBusy() const
{
    // While one of these runs, refresh() disables the title and body, because the stored note may
    // change under them. A take for another target does not lock this note.
    return m_isRunningAI || m_isRetrying || isDictatingHere();
}

QCoro::Task<> NoteDetailView::load(quint64 generation)
{
    // The view may be deleted during any wait below, so the guard is tested before a member is
    // touched again.
    const QPointer<NoteDetailView> guard(this);
    // Until the note is shown, not just read.
    const PendingReads::Token reading = m_reads->begin();
    // Flushed before the read, so that the record includes what was just typed. The local pointer
    // keeps the draft alive while it saves, even if the view lets go of it.
    if (const std::shared_ptr<NoteDraft> draft = m_draft) {
        auto flushing = draft->flush();
        co_await flushing;
        if (!guard)
            co_return;
    }
    std::optional<NoteRecord> record;
    try {
        auto fetch = FutureResult::await(m_services.database.note(m_noteID));
        record = co_await fetch;
    } catch (...) {
        const QString reason = errorLogText(std::current_exception());
        qCCritical(Log::data(), "Reading a note failed: %s", qUtf8Printable(reason));
        // A failed read leaves the shown note as it was, yet the newest load still counts as
        // finished.
        if (guard && generation == m_generation)
            ++m_loads;
        co_return;
    }
    // A newer load owns the view.
    if (!guard || generation != m_generation)
        co_return;
    ++m_loads;
    // The note no longer exists. Dropping both the record and the draft makes refresh() hide the
    // content.
    if (!record) {
        m_note.reset();
        m_draft.reset();
        refresh();
        co_return;
    }
    m_note = record;
    // A draft that already shows the record stays, and so does one with unsaved text, which a new
    // draft would lose. After AI has rewritten a fully saved note neither holds, and the new body
    // replaces the old one.
    const bool keep = m_draft && m_draft->noteID() == record->id &&
                      (m_draft->isShowing(*record) || m_draft->hasUnsavedChanges());
    if (!keep) {
        m_draft = makeDraft(*record);
        m_actionError.reset();
        showDraft();
    }
    refresh();
}

std::shared_ptr<NoteDraft> NoteDetailView::makeDraft(const NoteRecord &record)
{
    // The callback captures the database and onSaved but not the view, so a draft flushed after
    // the view is gone can still save.
    Database *database = &m_services.database;
    auto onSaved = m_services.onSaved;
    return NoteDraft::make(
        record,
        [database, onSaved](NoteDraft::Change change) {
            return save(database, onSaved, std::move(change));
        },
        NoteDraft::defaultDebounce, m_services.sleep);
}

QCoro::Task<bool> NoteDetailView::save(Database *database,
                                       std::function<void(const NoteRecord &)> onSaved,
                                       NoteDraft::Change change)
{
    std::optional<NoteRecord> stored;
    try {
        // Only the changed fields are written, onto the record as it is stored at that moment: a
        // change of the body alone leaves a title set meanwhile in place. From change.record only
        // the id is used.
        auto store = FutureResult::await(database->modifyNote(
            change.record.id, [title = change.title, body = change.body](NoteRecord &record) {
                if (title)
                    record.title = *title;
                if (body)
                    record.body = *body;
            }));
        stored = co_await store;
    } catch (...) {
        qCCritical(Log::data(), "Saving a note failed: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
        // The failure is reported as a value and does not leave the coroutine as an exception.
        co_return false;
    }
    // A note deleted meanwhile counts as saved.
    if (stored && onSaved)
        onSaved(*stored);
    co_return true;
}

void NoteDetailView::showDraft()
{
    if (!m_draft)
        return;
    // Blocks both fields' signals, so that showing the draft does not come back as an edit of it.
    const QSignalBlocker titleBlock(m_title);
    const QSignalBlocker editorBlock(m_editor);
    m_title->setText(m_draft->title());
    // setPlainText() resets the cursor and the undo history, so an unchanged body is left alone.
    if (m_editor->toPlainText() != m_draft->body())
        m_editor->setPlainText(m_draft->body());
}

void NoteDetailView::focusEditorWhenShown()
{
    // The wish is remembered, because the note may still be loading; the first refresh() that
    // shows it acts on it.
    m_focusWhenShown = true;
    refresh();
}

void NoteDetailView::refresh()
{
    // A draft of another note must not appear under this record, so the ids have to match.
    const bool shown = m_note && m_draft && m_draft->noteID() == m_note->id;
    m_content->setVisible(shown);
    if (!shown)
        return;
    // Read and cleared in one step, so later refreshes do not pull the focus back.
    if (std::exchange(m_focusWhenShown, false))
        m_editor->setFocus(Qt::OtherFocusReason);
    const NoteRecord &note = *m_note;
    // The display title is only the placeholder: it shows while the title is empty and is not
    // stored as one.
    m_title->setPlaceholderText(displayTitle(note));
    m_date->setText(MeetingDateText::longText(note.createdAt, QDateTime::currentDateTime(),
                                              AppLocale::current(), localTimeZone()));

    const QString audio =
        note.audioFileName ? m_services.audioPath(*note.audioFileName) : QString();
    // A record can name a file that is no longer on disk; the player is then taken away.
    const bool playable = !audio.isEmpty() && QFileInfo::exists(audio);
    // One player serves all refreshes and is given the path again. When it goes, its pointer is
    // cleared at once, since the next refresh tests it.
    if (playable && !m_player) {
        m_player = new AudioPlayerView(audio, nullptr, m_playerSlot);
        m_playerSlot->layout()->addWidget(m_player);
    } else if (playable) {
        m_player->setPath(audio);
    } else if (m_player) {
        delete m_player;
        m_player = nullptr;
    }
    m_playerSlot->setVisible(playable);

    m_errorRow->setVisible(note.transcriptError.has_value());
    if (note.transcriptError) {
        m_errorLine->setStatus(tr("Nie udało się przepisać nagrania. %1")
                                   .arg(StoredMessage::text(*note.transcriptError)),
                               InlineStatus::Tone::error);
    }
    // Button and spinner change places, so a retry cannot be started twice from here.
    m_retry->setVisible(!m_isRetrying);
    m_retry->setEnabled(!m_isRetrying);
    m_retrySpinner->setVisible(m_isRetrying);

    const bool busy = isBusy();
    m_title->setEnabled(!busy);
    m_editor->setEnabled(!busy);
    static_cast<QGraphicsOpacityEffect *>(m_editorSurface->graphicsEffect())
        ->setOpacity(busy ? 0.6 : 1.0);

    const bool here = isDictatingHere();
    m_dictate->setVisible(!here);
    m_stopDictation->setVisible(here);
    // Any take under way blocks a new one, also one for another target; stopping is left to the
    // other button.
    m_dictate->setEnabled(m_services.dictation.phase() == DictationPhase::idle);
    m_menu->setProcessing(m_isRunningAI);
    // There is something to go back to only while the record holds an original body.
    m_restore->setVisible(note.originalBody.has_value());

    m_actionErrorLine->setVisible(m_actionError.has_value());
    if (m_actionError)
        m_actionErrorLine->setStatus(*m_actionError, InlineStatus::Tone::error);
}

void NoteDetailView::setRunningAI(bool running)
{
    // Goes through refresh(), since the flag locks the fields as well as marking the menu.
    m_isRunningAI = running;
    refresh();
}

void NoteDetailView::showDictating(bool dictating)
{
    // Gives the look of a running take without touching the coordinator.
    m_previewDictating = dictating;
    refresh();
}

void NoteDetailView::phaseChanged()
{
    const DictationPhase phase = m_services.dictation.phase();
    // Being told of the same phase again changes nothing.
    if (phase == m_lastPhase)
        return;
    m_lastPhase = phase;
    // The take is over, so the note lets go of it. Otherwise the next take, for whatever target,
    // would make isDictatingHere() true here.
    if (phase == DictationPhase::idle)
        m_dictatingInto.reset();
    refresh();
}

void NoteDetailView::runAI(const AIMode &mode)
{
    // Clears the last action's message before the new run, so an old failure does not stand beside
    // it.
    m_actionError.reset();
    setRunningAI(true);
    auto running = runAITask(this, m_draft, &m_services.actions, m_noteID, mode);
    Q_UNUSED(running);
}

QCoro::Task<> NoteDetailView::runAITask(QPointer<NoteDetailView> view,
                                        std::shared_ptr<NoteDraft> draft, NoteActions *actions,
                                        QUuid id, AIMode mode)
{
    // applyAI() gets only the id, so the typed text has to be in the store before it runs.
    if (draft) {
        auto flushing = draft->flush();
        co_await flushing;
    }
    auto applying = actions->applyAI(id, std::move(mode));
    const std::optional<QString> message = co_await applying;
    // The action has run to its end even if the view closed meanwhile; only the display is
    // skipped.
    if (!view)
        co_return;
    // Set before setRunningAI(), whose refresh shows it. Without a message the error line stays
    // hidden.
    view->m_actionError = message;
    view->setRunningAI(false);
}

void NoteDetailView::restore()
{
    // The task takes no view, because it changes nothing on screen itself.
    auto restoring = restoreTask(m_draft, &m_services.actions, m_noteID);
    Q_UNUSED(restoring);
}

QCoro::Task<> NoteDetailView::restoreTask(std::shared_ptr<NoteDraft> draft, NoteActions *actions,
                                          QUuid id)
{
    if (draft) {
        auto flushing = draft->flush();
        co_await flushing;
    }
    auto restoring = actions->restoreOriginal(id);
    co_await restoring;
}

void NoteDetailView::retry()
{
    // Set before the task starts, so the spinner shows and the fields lock during the flush too.
    m_isRetrying = true;
    refresh();
    auto retrying = retryTask(this, m_draft, &m_services.actions, m_noteID);
    Q_UNUSED(retrying);
}

QCoro::Task<> NoteDetailView::retryTask(QPointer<NoteDetailView> view,
                                        std::shared_ptr<NoteDraft> draft, NoteActions *actions,
                                        QUuid id)
{
    if (draft) {
        auto flushing = draft->flush();
        co_await flushing;
    }
    // The outcome shows through the stored note at the next load.
    auto retrying = actions->retryTranscription(id);
    co_await retrying;
    if (!view)
        co_return;
    // The view was checked after the wait; only now do the fields unlock and the button return.
    view->m_isRetrying = false;
    view->refresh();
}

void NoteDetailView::toggleDictation()
{
    RecorderCoordinator *dictation = &m_services.dictation;
    // Asked first: a running take is not idle, so the check below would return without stopping
    // it.
    if (isDictatingHere()) {
        auto stopping = dictation->stop();
        Q_UNUSED(stopping);
        return;
    }
    // A take that belongs elsewhere is neither stopped nor replaced from this note.
    if (dictation->phase() != DictationPhase::idle)
        return;
    // Said here, in the note, rather than leaving it for another page.
    if (const std::optional<QString> refused = dictation->refusal()) {
        m_actionError = refused;
        refresh();
        return;
    }
    m_actionError.reset();
    // Set before the start, so the first change of phase already finds this note as the target and
    // locks its fields.
    m_dictatingInto = m_noteID;
    auto starting = dictateTask(m_draft, dictation, m_noteID);
    Q_UNUSED(starting);
    // Takes down an earlier error at once, without waiting for the phase to change.
    refresh();
}

QCoro::Task<> NoteDetailView::dictateTask(std::shared_ptr<NoteDraft> draft,
                                          RecorderCoordinator *dictation, QUuid id)
{
    // What was typed a moment ago is stored before the take adds to it.
    if (draft) {
        auto flushing = draft->flush();
        co_await flushing;
    }
    auto starting = dictation->start(TakeDestination::appendToNote(id));
    co_await starting;
}

QCoro::Task<> NoteDetailView::leaveTask(std::shared_ptr<NoteDraft> draft, NoteActions *actions,
                                        QUuid id, bool keepForDictation)
{
    // Without a draft there is no typed text to save, so the note is left as not edited and kept
    // only for a running dictation.
    if (!draft) {
        auto leaving = actions->leave(id, false, keepForDictation);
        co_await leaving;
        co_return;
    }
    // The flush comes first because the answers below depend on how it went. With a save that
    // failed, hasUnsavedChanges() stays true and the note is kept.
    auto flushing = draft->flush();
    co_await flushing;
    // A failed save counts: the note must stay with the unsaved text.
    auto leaving =
        actions->leave(id, draft->wasEdited(), draft->hasUnsavedChanges() || keepForDictation);
    co_await leaving;
}

bool NoteDetailView::eventFilter(QObject *watched, QEvent *event)
{
    // These are the two widgets that buildContent() gave the filter.
    const bool field = watched == m_title || watched == m_editor->viewport();
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Drag enter and drag move events derive from QDropEvent, so the cast holds for all three.
        // Returning true keeps the field from inserting a file's address as text, while dragged
        // plain text still reaches it.
        if (field && static_cast<QDropEvent *>(event)->mimeData()->hasUrls()) {
            // Ignored, the event goes on to the page.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return GlassPanel::eventFilter(watched, event);
}
