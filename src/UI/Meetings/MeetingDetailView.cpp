/*
 * Shows one meeting either live, with a recorder bar above transcript and notes, or as four tabs
 * with an optional playback bar. setInputs() starts load(), which stores record and segments and
 * calls render(); render() rebuilds the body but carries the editors over. Smaller events, such as
 * a job starting, a notice, a jump or a resize, patch just the widgets concerned. Title, speaker
 * names and cleared questions are written by coroutines that hold the view through a QPointer and
 * then show the record the database returned.
 */
#include "UI/Meetings/MeetingDetailView.h"

#include "App/Base/AppLanguage.h"
#include "App/Base/AppPaths.h"
#include "App/Settings/AppSettings.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Meetings/AI/MeetingCitations.h"
#include "Meetings/AI/MeetingNotesRuns.h"
#include "Meetings/MeetingAskRuns.h"
#include "Meetings/MeetingDateText.h"
#include "Meetings/MeetingExport.h"
#include "Meetings/MeetingLabel.h"
#include "Meetings/MeetingNotesDraft.h"
#include "Meetings/MeetingTime.h"
#include "Support/AtomicFile.h"
#include "Support/Clock/LocalTimeZone.h"
#include "Support/DetachedTask.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"
#include "Support/StoredMessage.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/PageLayout.h"
#include "UI/Main/Player/AudioPlayerModel.h"
#include "UI/Main/Player/AudioPlayerView.h"
#include "UI/Main/ScrollLines.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolSpinner.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Meetings/MeetingAINotesView.h"
#include "UI/Meetings/MeetingAskView.h"
#include "UI/Meetings/MeetingConsentCard.h"
#include "UI/Meetings/MeetingDetailLive.h"
#include "UI/Meetings/MeetingDetailLoader.h"
#include "UI/Meetings/MeetingEdgeFade.h"
#include "UI/Meetings/MeetingLiveBar.h"
#include "UI/Meetings/MeetingMenuButton.h"
#include "UI/Meetings/MeetingNotesEditor.h"
#include "UI/Meetings/MeetingParticipantsLabel.h"
#include "UI/Meetings/MeetingTitleEditor.h"
#include "UI/Meetings/MeetingTranscriptView.h"
#include "UI/Meetings/MeetingViewKit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QHideEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>

namespace {

constexpr SpringParameters detailScrollSpring{0.38, 0.85};

// The title is the untranslated source text, since the table is built at compile time;
// tabSegments() translates it each time a picker is made.
struct TabLook
{
    MeetingDetailTab tab;
    const char *title;
    const char *symbol;
};

// The order here is the order of the segments in the picker.
constexpr std::array<TabLook, 4> tabs{{
    {MeetingDetailTab::notes, QT_TRANSLATE_NOOP("MeetingDetailView", "Notatki"), "note.text"},
    {MeetingDetailTab::transcript, QT_TRANSLATE_NOOP("MeetingDetailView", "Transkrypt"),
     "text.quote"},
    {MeetingDetailTab::aiNotes, QT_TRANSLATE_NOOP("MeetingDetailView", "Notatki AI"), "sparkles"},
    {MeetingDetailTab::ask, QT_TRANSLATE_NOOP("MeetingDetailView", "Zapytaj"),
     "bubble.left.and.text.bubble.right"},
}};

// The segment's value is the tab as an int, which the picker's handler casts back to
// MeetingDetailTab.
QList<GlassSegment> tabSegments(bool withSymbols)
{
    QList<GlassSegment> segments;
    for (const TabLook &look : tabs) {
        segments.append({QVariant::fromValue(int(look.tab)),
                         QCoreApplication::translate("MeetingDetailView", look.title),
                         withSymbols ? std::optional<QString>(QString::fromLatin1(look.symbol))
                                     : std::nullopt});
    }
    return segments;
}

QAction *menuItem(QMenu *menu, const QString &text, const QString &symbol)
{
    return menu->addAction(QIcon(GlassSymbols::pixmap(symbol, 14, GlassColor::textPrimary, 2)),
                           text);
}

// Looks at all segments, because the last in the list need not be the last to end: ends of 12, 30
// and 25 give 30. An empty list gives 0.
double latestEnd(const QList<MeetingSegmentRecord> &segments)
{
    double end = 0;
    for (const MeetingSegmentRecord &segment : segments)
        end = std::max(end, segment.end);
    return end;
}

// The tab's (or the live columns') content keeps room for a few lines
// whatever else the detail shows: a short window gives way elsewhere.
QWidget *withContentRoom(QWidget *content)
{
    content->setMinimumHeight(
        std::max(content->minimumSizeHint().height(), MeetingDetailView::contentRoom));
    return content;
}

// Takes the pointer by value, so the coroutine's frame owns a share of the live object until the
// stop is done, even if the view is destroyed meanwhile.
QCoro::Task<void> stopLive(std::shared_ptr<MeetingDetailLive> live)
{
    co_await live->stop();
}

} // namespace

MeetingDetailView::MeetingDetailView(MeetingDetailServices services, MeetingDetailActions actions,
                                     QWidget *parent)
    : MeetingDetailPane(parent)
    , m_services(std::move(services))
    , m_actions(std::move(actions))
    , m_player(std::make_unique<AudioPlayerModel>(m_services.playback))
    , m_scrollSpring(new SpringValue(0, detailScrollSpring, this))
{
    // A loader handed in by the caller wins; without one the reads go to the database service.
    if (!m_services.loader)
        m_services.loader = MeetingDetailLoader::over(m_services.database);
    QBoxLayout *outer = MeetingViewKit::column(0, this);
    auto *panel = new GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 14});
    // The card takes the column's height, level with the list: held to its
    // content's, it stood centred with empty bands above and below.
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addWidget(panel, 1);
    // The panel's own layout. The live section, the header and the body are put into it and taken
    // out of it one by one.
    m_panel = panel->rows();

    // The three timers are single-shot, and start() on a running QTimer begins the wait anew, so a
    // second notice stays for its full time rather than for what the first had left.
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(noticeMs);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] {
        m_notice.reset();
        refreshNotice();
    });
    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(highlightMs);
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] {
        m_highlighted.reset();
        if (m_transcript)
            m_transcript->setHighlightedSegmentID(std::nullopt);
    });
    m_jumpTimer.setSingleShot(true);
    m_jumpTimer.setInterval(jumpDelayMs);
    connect(&m_jumpTimer, &QTimer::timeout, this, &MeetingDetailView::performJump);
    // The spring lives as long as the view, while each redraw replaces the scroll area it drives,
    // so the current one is looked up on every step and may be missing.
    connect(m_scrollSpring, &SpringValue::changed, this, [this](double value) {
        if (!m_scroll)
            return;
        QScrollBar *bar = m_scroll->verticalScrollBar();
        bar->setValue(qRound(value));
        // The rows where it rests are placed now: it stops between lines.
        if (!m_scrollSpring->isMoving())
            bar->setValue(ScrollLines::topBetweenLines(*m_scroll, bar->value()));
    });

    connect(&m_services.transcriptRuns, &MeetingTranscriptRuns::runningChanged, this,
            &MeetingDetailView::refreshRuns);
    connect(&m_services.notesRuns, &MeetingNotesRuns::runningChanged, this,
            &MeetingDetailView::refreshRuns);
    connect(&m_services.askRuns, &MeetingAskRuns::pendingChanged, this,
            &MeetingDetailView::refreshRuns);
    m_cardOpacity = new SpringValue(0, kitSpring, this);
    connect(m_cardOpacity, &SpringValue::changed, this, [this](double value) {
        if (!m_consentCard)
            return;
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_consentCard->graphicsEffect()))
            effect->setOpacity(std::clamp(value, 0.0, 1.0));
        // A fade-out counts as finished at 0.01. The target is tested too, so that a fade-in
        // passing through the same low values keeps its card.
        if (m_cardOpacity->target() <= 0 && value <= 0.01)
            m_consentCard->deleteLater();
    });
    if (m_services.live)
        connect(m_services.live.get(), &MeetingDetailLive::changed, this,
                &MeetingDetailView::liveChanged);
    connect(&m_services.settings, &AppSettings::meetingsConsentReminderChanged, this,
            &MeetingDetailView::refreshConsentCard);
    // Without inputs there is no meeting to show, so this first pass lays out an empty body.
    render();
}

// Committing the title reaches rename() through a QPointer to this view. The pointer is still set
// here, as QWidget's own destructor has not run yet.
MeetingDetailView::~MeetingDetailView()
{
    // Before the children go: an open title edit is saved, unsaved notes too.
    if (m_titleEditor)
        m_titleEditor->commit();
    if (m_services.notesDraft)
        m_services.notesDraft->flush();
    m_player->stop();
    // The playback bars read the player, a member, to their end: they go
    // before it does.
    qDeleteAll(findChildren<AudioPlayerView *>());
}

// True while the recorder is recording or finishing this very meeting, so the live layout lasts
// through the finishing phase. It compares with the selected id and not with the loaded record, so
// it can hold before the record has arrived. Without inputs the id is still the default one, hence
// the early return.
bool MeetingDetailView::isLive() const
{
    if (!m_services.live || !m_hasInputs)
        return false;
    const MeetingRecorder::Phase phase = m_services.live->phase();
    using Kind = MeetingRecorder::Phase::Kind;
    return (phase.kind == Kind::recording || phase.kind == Kind::finishing) &&
           phase.meetingID == m_inputs.meetingID;
}

// False between the selection of another meeting and the end of its load: m_meeting then still
// holds the previous record, which render() must not draw under the new selection.
bool MeetingDetailView::isShowingMeeting() const
{
    return m_meeting && m_meeting->id == m_inputs.meetingID;
}

// Works out what differs from the previous inputs and does no more than that needs. Another
// meeting resets, loads and redraws; another tab redraws; a new reload token starts a load and
// leaves the pane standing until the result is in. On the first call meeting and tab both count as
// changed.
void MeetingDetailView::setInputs(const MeetingDetailInputs &inputs)
{
    const bool first = !m_hasInputs;
    const MeetingDetailInputs previous = m_inputs;
    m_inputs = inputs;
    m_hasInputs = true;
    const bool otherMeeting = first || previous.meetingID != inputs.meetingID;
    const bool tabChanged = first || previous.tab != inputs.tab;
    if (tabChanged) {
        // leaveTab() goes by m_tab, so it has to run while that still names the old tab.
        if (!first)
            leaveTab();
        m_tab = inputs.tab;
    }
    if (otherMeeting)
        meetingChanged();
    if (otherMeeting || previous.reloadToken != inputs.reloadToken)
        startLoad();
    // render() ends in checkJump() when a meeting is shown; without a redraw a new jump has to be
    // looked at here.
    if (otherMeeting || tabChanged)
        render();
    else
        checkJump();
}

// Callers run this before they set the new tab. The notes editor is left out: it works on the
// notesDraft service, and render() carries it from body to body.
void MeetingDetailView::leaveTab()
{
    // What a tab holds of its own (the question typed, the template picked)
    // lasts while it is shown.
    if (m_tab == MeetingDetailTab::ask) {
        delete m_ask;
        m_ask = nullptr;
    } else if (m_tab == MeetingDetailTab::aiNotes) {
        delete m_aiNotes;
        m_aiNotes = nullptr;
    }
}

// Drops whatever belonged to the previous meeting: notice, highlight, playback, a waiting jump,
// the header and the two tab views whose callbacks hold the old id. The record and segments stay
// until the load replaces them; isShowingMeeting() keeps them off the screen.
void MeetingDetailView::meetingChanged()
{
    m_notice.reset();
    m_noticeTimer.stop();
    m_highlighted.reset();
    m_highlightTimer.stop();
    m_player->stop();
    m_playback.reset();
    m_jumpTimer.stop();
    // The previous meeting's open title edit is saved for that meeting.
    dropHeader();
    m_runs.reset();
    delete m_aiNotes;
    m_aiNotes = nullptr;
    delete m_ask;
    m_ask = nullptr;
}

// A QCoro task starts running when it is called and goes on when its Task object is destroyed, so
// letting `loading` go out of scope does not cancel the read.
void MeetingDetailView::startLoad()
{
    // Marks this load as the newest. If loads 4 and 5 overlap and 4 comes back last, the counter
    // stands at 5 and the result of 4 is thrown away.
    const quint64 generation = ++m_loadGeneration;
    auto loading = load(m_inputs.meetingID, generation);
    Q_UNUSED(loading);
}

QCoro::Task<void> MeetingDetailView::load(QUuid meetingID, quint64 generation)
{
    // The view can be destroyed at either co_await below. After them the code goes through `self`,
    // and the local share of the loader keeps it alive during the reads.
    QPointer<MeetingDetailView> self(this);
    const std::shared_ptr<MeetingDetailLoader> loader = m_services.loader;
    // Until the meeting is rendered, not just read.
    const PendingReads::Token reading = m_reads->begin();
    std::optional<MeetingRecord> record;
    QList<MeetingSegmentRecord> segments;
    try {
        auto reading = loader->meeting(meetingID);
        record = co_await std::move(reading);
        auto listing = loader->segments(meetingID);
        segments = co_await std::move(listing);
    } catch (...) {
        // A failed read leaves what is on screen as it was and returns without emitting loaded().
        qCCritical(Log::data(), "Meeting fetch failed: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
        co_return;
    }
    // The null test comes first: the generation can be read only from a view that still exists.
    if (!self || self->m_loadGeneration != generation)
        co_return;
    // A reload that finds what is shown leaves the pane as it stands.
    if (self->isShowingMeeting() && record && self->m_meeting == record &&
        self->m_segments == segments) {
        Q_EMIT self->loaded();
        co_return;
    }
    // Taken before m_meeting is overwritten. The id is compared because the old record may belong
    // to another meeting, whose audio says nothing about this one.
    const bool hadAudio =
        self->m_meeting && self->m_meeting->id == meetingID && self->m_meeting->hasAudio;
    self->m_meeting = record;
    self->m_segments = segments;
    // The last title known to be in the store. rename() compares an edit with it and goes back to
    // it when a write fails.
    if (record)
        self->m_savedTitle = std::pair(record->id, record->title);
    // A meeting the store does not have leaves m_meeting empty, and render() then draws a blank
    // body.
    if (record) {
        // The draft moves to this record before render(), which may create the editor that works
        // on it.
        if (self->m_services.notesDraft)
            self->m_services.notesDraft->show(*record);
        // The recording was deleted while its player may have been open, so playback is closed
        // before the redraw would build the bar again.
        if (hadAudio && !record->hasAudio) {
            self->m_player->stop();
            self->m_playback.reset();
        }
    }
    self->render();
    Q_EMIT self->loaded();
}

void MeetingDetailView::clearBody()
{
    // The editors keep their state across a redraw of the same meeting.
    for (QWidget *kept : std::initializer_list<QWidget *>{m_notesEditor, m_aiNotes, m_ask}) {
        // Taken out of the body before the body is retired, as a parent takes its child widgets
        // along when it is destroyed.
        if (kept) {
            kept->hide();
            kept->setParent(this);
        }
    }
    PageLayout::retire(m_panel, m_top);
    m_top = nullptr;
    // In the compact page the playback holder sits in the header, which outlives the body, so it
    // has to be retired on its own.
    if (m_headerTitles && m_headerTitles->indexOf(m_playbackHolder) >= 0)
        PageLayout::retire(m_headerTitles, m_playbackHolder);
    PageLayout::retire(m_panel, m_body);
    m_body = nullptr;
    // These point into widgets that are on their way out. Timers, springs and signals that arrive
    // later test them for null and do nothing.
    m_pickerRow = nullptr;
    m_transcriptBar = nullptr;
    m_noticeLine = nullptr;
    m_picker = nullptr;
    m_scroll = nullptr;
    m_transcript = nullptr;
    m_playbackHolder = nullptr;
    m_playbackBar = nullptr;
    m_liveColumns = nullptr;
    m_liveColumnsLayout = nullptr;
    m_notesColumn = nullptr;
    m_liveBar = nullptr;
    m_consentHolder = nullptr;
    m_consentCard = nullptr;
    m_liveTranscript = nullptr;
    m_liveScroll = nullptr;
    m_exportMenu = nullptr;
    m_fixMenu = nullptr;
}

// Rebuilds the body for the current meeting, tab and phase. The scroll position and the keyboard
// focus are read first, because clearBody() loses both; the header is kept and brought up to date,
// so an open title edit survives.
void MeetingDetailView::render()
{
    // The layout being drawn now; liveChanged() compares with it to notice when the meeting starts
    // or stops being live.
    m_wasLive = isLive();
    const int scrollValue = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // True when the old body had a scroll region, so that there is a position to put back.
    const bool sameTab = m_scroll != nullptr;
    // The kept editors move into the new body: the one being typed in keeps
    // the keyboard.
    QPointer<QWidget> focused = QApplication::focusWidget();
    // Focus is put back just for the editors that move over. Other widgets of the old body are
    // gone after the redraw, and the header keeps its own focus.
    const auto inKept = [this](QWidget *widget) {
        for (QWidget *kept : std::initializer_list<QWidget *>{m_notesEditor, m_aiNotes, m_ask}) {
            if (kept && (widget == kept || kept->isAncestorOf(widget)))
                return true;
        }
        return false;
    };
    if (focused && !inKept(focused))
        focused = nullptr;
    clearBody();
    m_body = new QWidget;
    m_panel->addWidget(m_body, 1);
    QBoxLayout *column = MeetingViewKit::column(m_compact ? 8 : 14, m_body);
    // Nothing is loaded for the selection yet, or the meeting does not exist: the header goes and
    // the body stays empty.
    if (!isShowingMeeting()) {
        dropHeader();
        column->addStretch(1);
        return;
    }
    const MeetingRecord &meeting = *m_meeting;
    // Records the job states this redraw is based on, so refreshRuns() can tell whether a later
    // signal brings anything new.
    m_runs = runs();
    const bool live = isLive();
    // Goes in before showHeader(), which places a new header at index 1 if there is a top section
    // and at 0 if not.
    if (live) {
        m_top = liveSection();
        m_panel->insertWidget(0, m_top);
    }
    showHeader(meeting);
    m_noticeLine = new ToolStatusLine(QString(), InlineStatus::Tone::neutral);
    column->addWidget(m_noticeLine);
    refreshNotice();
    if (live)
        column->addWidget(withContentRoom(liveLayout(meeting)), 1);
    if (!isLive()) {
        m_pickerRow = tabPickerRow();
        column->addWidget(m_pickerRow);
        column->addWidget(withContentRoom(tabContent(meeting)), 1);
        // The holder has no place yet: refreshPlaybackBar() ends in placePlayback(), which puts it
        // under the tab or, in the compact page, into the header.
        m_playbackHolder = new QWidget;
        MeetingViewKit::column(0, m_playbackHolder);
        refreshPlaybackBar();
    }
    m_body->show();
    // Comes after show(), since a hidden widget cannot take the keyboard. An editor that is not
    // part of the new tab stays hidden and is passed over.
    if (focused && focused->isVisible())
        focused->setFocus(Qt::OtherFocusReason);
    // The new content has no scroll range until it is laid out: setting 300 on a bar whose maximum
    // is still 0 would leave it at 0. The zero timer waits for the event loop, and is dropped if
    // the region is destroyed first.
    if (m_scroll && sameTab)
        QTimer::singleShot(0, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll), scrollValue] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scrollValue);
        });
    checkJump();
}

// Makes the header once for each meeting and afterwards updates it in place, so the title editor,
// perhaps open, is not replaced by a redraw. The meta line and the export button are made anew
// each time, because they depend on the phase, the segments and the running jobs.
void MeetingDetailView::showHeader(const MeetingRecord &meeting)
{
    const int lineLimit = isLive() ? 1 : 2;
    if (!m_header) {
        m_header = new QWidget;
        m_headerRow = MeetingViewKit::row(12, m_header);
        m_headerTitles = MeetingViewKit::column(6);
        // Fixed when the editor is made: a title committed after another meeting was selected
        // still goes to the meeting it was typed for. dropHeader() runs at each change of meeting,
        // so the id and the header stay together.
        const QUuid id = meeting.id;
        QPointer<MeetingDetailView> self(this);
        m_titleEditor = new MeetingTitleEditor(
            meeting.title, lineLimit, {m_inputs.startsEditingTitle, meeting.title},
            [self, id](const QString &text) {
                if (self)
                    self->rename(id, text);
            },
            m_header);
        m_headerTitles->addWidget(m_titleEditor);
        m_headerRow->addLayout(m_headerTitles, 1);
        m_headerRow->addSpacing(8);
        m_panel->insertWidget(m_top ? 1 : 0, m_header);
    } else {
        m_titleEditor->setTitle(meeting.title);
        m_titleEditor->setLineLimit(lineLimit);
    }
    PageLayout::replace(m_headerTitles, m_headerMeta, metaRow(meeting), 1);
    QWidget *exporting = exportButton(meeting);
    if (m_headerExport)
        PageLayout::replace(m_headerRow, m_headerExport, exporting);
    else
        m_headerRow->addWidget(m_headerExport = exporting, 0, Qt::AlignTop);
    m_headerMeta->show();
    m_headerExport->show();
    m_header->show();
}

// The title is committed while its editor still exists. Everything that pointed into the header is
// nulled afterwards, and showHeader() takes a null m_header as the sign to build a new one.
void MeetingDetailView::dropHeader()
{
    if (m_titleEditor)
        m_titleEditor->commit();
    // The compact page keeps the playback holder inside the header, so it goes with it. Clearing
    // the pointers stops refreshPlaybackBar() from filling a holder that is being removed.
    if (m_headerTitles && m_headerTitles->indexOf(m_playbackHolder) >= 0) {
        m_playbackHolder = nullptr;
        m_playbackBar = nullptr;
    }
    PageLayout::retire(m_panel, m_header);
    m_header = nullptr;
    m_headerRow = nullptr;
    m_headerTitles = nullptr;
    m_headerMeta = nullptr;
    m_headerExport = nullptr;
    m_titleEditor = nullptr;
    m_exportMenu = nullptr;
}

QWidget *MeetingDetailView::metaRow(const MeetingRecord &meeting)
{
    auto *holder = new QWidget;
    QBoxLayout *metaRow = MeetingViewKit::row(8, holder);
    QBoxLayout *meta = MeetingViewKit::row(0);
    const QFont metaFont = GlassFont::ui(12, QFont::Normal);
    QString text = metaText(meeting, m_segments, isLive(), m_services.now());
    // The participants are a separate widget beside this label, so the dot between them has to be
    // part of the label's text.
    if (!meeting.participants.isEmpty())
        text += QStringLiteral(" · ");
    auto *metaLabel = new GlassLabel(text, metaFont, GlassColor::textSecondary);
    metaLabel->setSingleLine(Qt::ElideRight);
    meta->addWidget(metaLabel);
    if (!meeting.participants.isEmpty()) {
        auto *participants = new MeetingParticipantsLabel(meeting.participants);
        participants->setFont(metaFont);
        QPalette palette = participants->palette();
        palette.setColor(QPalette::WindowText, GlassColor::textSecondary);
        participants->setPalette(palette);
        meta->addWidget(participants);
    }
    metaRow->addLayout(meta);
    // Not shown on a live meeting, whose recording is still under way or just being finished.
    if (meeting.status == MeetingStatus::interrupted && !isLive()) {
        auto *badge = new GlassBadge(tr("Przerwane"), QStringLiteral("exclamationmark.triangle"),
                                     GlassBadge::Tone::warning);
        badge->setToolTip(tr("Nagrywanie przerwało się w trakcie. Wypowiedzi zapisane do tej "
                             "chwili zostały."));
        metaRow->addWidget(badge);
    }
    metaRow->addStretch(1);
    return holder;
}

// Joins the date, the length and the app's name with dots and leaves out what is missing. The
// stored duration counts first; with a duration of 0 and segments ending at 40 and 95 seconds the
// length is 95. When both are 0, or the meeting is live, there is no length.
QString MeetingDetailView::metaText(const MeetingRecord &meeting,
                                    const QList<MeetingSegmentRecord> &segments, bool isLive,
                                    const QDateTime &now)
{
    QStringList parts{
        MeetingDateText::longText(meeting.createdAt, now, AppLocale::current(), localTimeZone())};
    if (!isLive) {
        const double length = meeting.duration > 0 ? meeting.duration : latestEnd(segments);
        if (length > 0)
            parts.append(MeetingTime::clock(length));
    }
    if (meeting.appName && !meeting.appName->isEmpty())
        parts.append(*meeting.appName);
    return parts.join(QStringLiteral(" · "));
}

// Builds the menu with its items enabled for this moment. Nothing updates the items later, so
// refreshRuns() asks for a whole new button when the jobs change.
QWidget *MeetingDetailView::exportButton(const MeetingRecord &meeting)
{
    using Format = MeetingDetailServices::ExportFormat;
    m_exportMenu = MeetingMenuButton::menu(nullptr);
    connect(menuItem(m_exportMenu, tr("Kopiuj jako Markdown"), QStringLiteral("doc.on.doc")),
            &QAction::triggered, this, &MeetingDetailView::copyMarkdown);
    connect(menuItem(m_exportMenu, tr("Zapisz jako Markdown..."), QStringLiteral("doc.text")),
            &QAction::triggered, this, [this] { save(Format::markdown); });
    connect(menuItem(m_exportMenu, tr("Zapisz jako JSON..."), QStringLiteral("curlybraces")),
            &QAction::triggered, this, [this] { save(Format::json); });
    m_exportMenu->addSeparator();
    // The two delete actions name the meeting the menu was made for, whatever is selected when
    // they fire.
    const QUuid id = meeting.id;
    QAction *audio =
        menuItem(m_exportMenu, tr("Usuń tylko nagranie"), QStringLiteral("waveform.slash"));
    // The audio can be deleted only when nothing here still needs it: not while the meeting is
    // live or processing, nor while a transcript job runs on it.
    audio->setEnabled(!isLive() && meeting.hasAudio &&
                      meeting.status != MeetingStatus::processing &&
                      !m_services.transcriptRuns.running().contains(id));
    connect(audio, &QAction::triggered, this, [this, id] {
        if (m_actions.onDeleteAudio)
            m_actions.onDeleteAudio(id);
    });
    QAction *remove = menuItem(m_exportMenu, tr("Usuń spotkanie"), QStringLiteral("trash"));
    remove->setEnabled(!isLive());
    connect(remove, &QAction::triggered, this, [this, id] {
        if (m_actions.onDelete)
            m_actions.onDelete(id);
    });
    return MeetingMenuButton::make(tr("Eksportuj"), QStringLiteral("square.and.arrow.up"),
                                   m_exportMenu);
}

// The full picker is built first even if it will not be used, because its size hint is what tells
// how wide titles with symbols are. If that does not fit, it is deleted at once and one with
// titles alone takes its place.
QWidget *MeetingDetailView::tabPickerRow()
{
    auto *holder = new QWidget;
    QBoxLayout *row = MeetingViewKit::row(0, holder);
    const QVariant selection = QVariant::fromValue(int(m_tab));
    auto *full = new GlassSegmentedPicker(tabSegments(true), selection, false);
    m_fullTabsWidth = full->sizeHint().width();
    m_pickerCompact = picksCompactTabs();
    if (m_pickerCompact) {
        delete full;
        m_picker = new GlassSegmentedPicker(tabSegments(false), selection, false);
    } else {
        m_picker = full;
    }
    connect(m_picker, &GlassSegmentedPicker::selectionWritten, this,
            [this](const QVariant &value) { selectTab(MeetingDetailTab(value.toInt())); });
    row->addWidget(m_picker);
    row->addStretch(1);
    return holder;
}

// Titles only when the full picker would not fit the pane's width.
bool MeetingDetailView::picksCompactTabs() const
{
    // Takes off twice the 22-pixel padding that setCompact(false) sets. A pane 440 wide leaves
    // 396, so a full picker of 420 gives way; at 470 wide it has 426 and stays. A width of 44 or
    // less also keeps the full picker.
    const int available = width() - 44;
    return available > 0 && m_fullTabsWidth > available;
}

// Handles the user's own choice of tab. m_inputs.tab is changed along with m_tab, so when the page
// answers onTabChanged with a setInputs() for the same tab, that call finds no change and does not
// redraw again.
void MeetingDetailView::selectTab(MeetingDetailTab tab)
{
    if (tab == m_tab)
        return;
    // Before m_tab changes, since it drops the view of the tab that m_tab names.
    leaveTab();
    m_tab = tab;
    m_inputs.tab = tab;
    if (m_actions.onTabChanged)
        m_actions.onTabChanged(tab);
    render();
}

// Gathers the values for noteTime(): live segments while the meeting is live, the loaded ones
// otherwise. The editor calls this through a callback, so each call sees the phase of that moment.
double MeetingDetailView::currentNoteTime() const
{
    if (!m_meeting)
        return 0;
    const bool live = isLive();
    const MeetingRecorder::Phase phase =
        live ? m_services.live->phase() : MeetingRecorder::Phase::idle();
    const bool recordingThis = live && phase.kind == MeetingRecorder::Phase::Kind::recording;
    return noteTime(recordingThis, recordingThis ? phase.startedAt : QDateTime(), m_services.now(),
                    live ? m_services.live->liveSegments() : m_segments, m_meeting->duration);
}

// While recording, the time since the start: started at 10:00:00 and asked at 10:01:30.500 it
// gives 90.5 seconds, and a start later than `now` gives 0. Otherwise it is the end of the
// meeting, the later of the last segment's end and the duration: 95 and 120 give 120.
double MeetingDetailView::noteTime(bool recordingThis, const QDateTime &startedAt,
                                   const QDateTime &now,
                                   const QList<MeetingSegmentRecord> &segments, double duration)
{
    if (recordingThis)
        return std::max(0.0, startedAt.msecsTo(now) / 1000.0);
    return std::max(latestEnd(segments), duration);
}

QWidget *MeetingDetailView::tabContent(const MeetingRecord &meeting)
{
    switch (m_tab) {
    case MeetingDetailTab::notes: {
        // Made once and then moved from body to body, the live layout included. Without a draft
        // service there is no editor and the tab stays empty.
        if (!m_notesEditor && m_services.notesDraft) {
            m_notesEditor = new MeetingNotesEditor(
                *m_services.notesDraft, [this] { return currentNoteTime(); }, this);
        }
        // A fresh holder for each body: the editor moves into it, and clearBody() takes it out
        // again before the holder is retired.
        auto *holder = new QWidget;
        QBoxLayout *column = MeetingViewKit::column(0, holder);
        column->setContentsMargins(0, 0, 0, 4);
        if (m_notesEditor) {
            column->addWidget(m_notesEditor);
            m_notesEditor->show();
        }
        return holder;
    }
    case MeetingDetailTab::ask: {
        // Either source is enough: the recorder's phase, or a stored status that still says the
        // meeting is recording.
        const bool recording = isLive() || meeting.status == MeetingStatus::recording;
        const std::optional<QString> pending =
            m_services.askRuns.pending().contains(meeting.id)
                ? std::optional<QString>(m_services.askRuns.pending().value(meeting.id))
                : std::nullopt;
        if (!m_ask) {
            // The callbacks can hold this id for the life of the view, because meetingChanged()
            // deletes the view when another meeting is selected.
            const QUuid id = meeting.id;
            std::function<void(double)> onPlay;
            // Without audio the callback stays empty, so there is nothing for a citation to play.
            if (meeting.hasAudio)
                onPlay = [this](double seconds) { playCitation(seconds); };
            m_ask = new MeetingAskView(
                meeting, recording, pending,
                {[this, id](const QString &question) { m_services.askRuns.ask(id, question); },
                 [this, id] { clearQuestions(id); }, onPlay, m_services.openLink},
                this);
        } else {
            m_ask->setState(meeting, recording, pending);
        }
        m_ask->show();
        return m_ask;
    }
    case MeetingDetailTab::transcript:
    case MeetingDetailTab::aiNotes:
        return scrollRegionFor(meeting);
    }
    // Reached only by a value outside the enum; the cases above all return.
    return new QWidget;
}

// The transcript and the AI notes share this scroll region. It is the one place that sets
// m_scroll, so on the other tabs the pointer is null and the code for jumps and scroll positions
// does nothing.
QWidget *MeetingDetailView::scrollRegionFor(const MeetingRecord &meeting)
{
    auto *content = new QWidget;
    m_scroll = MeetingViewKit::scrollRegion(content);
    QBoxLayout *column = MeetingViewKit::column(14, content);
    column->setContentsMargins(0, 6, 0, 18);
    if (m_tab == MeetingDetailTab::transcript) {
        column->addWidget(transcriptBar(meeting));
        // The current highlight goes in with the other inputs, so a redraw while a segment is lit
        // does not put it out.
        MeetingTranscriptView::Inputs inputs{meeting, m_segments, {}, false, m_highlighted, {}, {}};
        if (meeting.hasAudio)
            inputs.onPlay = [this](MeetingTrack track, double start) { play(track, start); };
        inputs.onRename = [this](const QString &key, const QString &name) {
            renameSpeaker(key, name);
        };
        m_transcript = new MeetingTranscriptView(std::move(inputs));
        m_transcript->followScrolling(m_scroll);
        column->addWidget(m_transcript);
    } else {
        const bool pending = isLive() || meeting.status == MeetingStatus::processing;
        const bool running = m_services.notesRuns.running().contains(meeting.id);
        // Kept over redraws of the same meeting and then told the new state; it ends when its tab
        // or its meeting is left.
        if (!m_aiNotes) {
            const QUuid id = meeting.id;
            std::function<void(double)> onPlay;
            if (meeting.hasAudio)
                onPlay = [this](double seconds) { playCitation(seconds); };
            m_aiNotes = new MeetingAINotesView(
                meeting, pending, running,
                {[this, id](const QString &templateID) {
                     auto run = m_services.notesRuns.regenerate(id, templateID);
                     Q_UNUSED(run);
                 },
                 [this](const QString &notes) {
                     if (m_actions.onCopy)
                         m_actions.onCopy(notes);
                     setNotice(tr("Skopiowano do schowka."), InlineStatus::Tone::success);
                 },
                 onPlay, m_services.openLink},
                this);
        } else {
            m_aiNotes->setState(meeting, pending, running);
        }
        column->addWidget(m_aiNotes);
        m_aiNotes->show();
    }
    column->addStretch(1);
    MeetingEdgeFade::apply(m_scroll->viewport());
    return m_scroll;
}

// A recorded transcript model means the cloud, none means this computer. With both models set the
// text reads "Transkrypt z chmury, poprawiony przez AI".
QString MeetingDetailView::sourceText(const MeetingRecord &meeting)
{
    QString text =
        meeting.transcriptModel ? tr("Transkrypt z chmury") : tr("Transkrypt z komputera");
    if (meeting.transcriptAIModel)
        text += QStringLiteral(", ") + tr("poprawiony przez AI");
    return text;
}

QString MeetingDetailView::runningText(MeetingTranscriptRuns::Kind kind)
{
    switch (kind) {
    case MeetingTranscriptRuns::Kind::cloud:
        return tr("Transkrybuję w chmurze...");
    case MeetingTranscriptRuns::Kind::aiFix:
        return tr("AI poprawia transkrypt...");
    case MeetingTranscriptRuns::Kind::restore:
        return tr("Przywracam transkrypt...");
    }
    return {};
}

// Makes the line above the transcript: where the text comes from, or which job is running, with
// the menu of corrections. refreshRuns() replaces it whole when the jobs change.
QWidget *MeetingDetailView::transcriptBar(const MeetingRecord &meeting)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("transcriptBar"));
    // Remembered for refreshRuns(), which swaps the bar without touching the transcript below it.
    m_transcriptBar = bar;
    QBoxLayout *column = MeetingViewKit::column(6, bar);
    QBoxLayout *row = MeetingViewKit::row(10);
    const auto running = m_services.transcriptRuns.running();
    const bool hasJob = running.contains(meeting.id);
    // Wider than hasJob: a meeting that is still processing has no job to name beside a spinner,
    // but its transcript must not be changed either, so the menu button is off in both cases.
    const bool busy = hasJob || meeting.status == MeetingStatus::processing;
    const QFont font = GlassFont::ui(12, QFont::Normal);
    if (hasJob) {
        row->addWidget(new ToolSpinner(12));
        row->addWidget(new GlassLabel(runningText(running.value(meeting.id)), font,
                                      GlassColor::textSecondary));
    } else {
        row->addWidget(new GlassLabel(sourceText(meeting), font, GlassColor::textSecondary));
    }
    row->addStretch(1);
    // With neither segments nor audio there is nothing to correct or to transcribe, so there is no
    // menu.
    if (!m_segments.isEmpty() || meeting.hasAudio) {
        using Kind = MeetingTranscriptRuns::Kind;
        m_fixMenu = MeetingMenuButton::menu(nullptr);
        const QUuid id = meeting.id;
        // Each handler below takes its own copy of this lambda, as the local one is gone by the
        // time an item is chosen.
        auto start = [this, id](Kind kind) {
            auto job = m_services.transcriptRuns.start(kind, id);
            Q_UNUSED(job);
        };
        QAction *fix = menuItem(m_fixMenu, tr("Popraw przez AI"), QStringLiteral("wand.and.stars"));
        fix->setEnabled(!m_segments.isEmpty());
        connect(fix, &QAction::triggered, this, [start] { start(Kind::aiFix); });
        QAction *cloud =
            menuItem(m_fixMenu, tr("Transkrybuj ponownie w chmurze"), QStringLiteral("cloud"));
        cloud->setEnabled(meeting.hasAudio);
        connect(cloud, &QAction::triggered, this, [start] { start(Kind::cloud); });
        // Either trace of an AI correction is enough to offer the way back: the model noted on the
        // meeting, or a single segment that still has its original text.
        const bool corrected =
            meeting.transcriptAIModel ||
            std::any_of(m_segments.cbegin(), m_segments.cend(),
                        [](const MeetingSegmentRecord &segment) { return segment.originalText; });
        if (corrected) {
            m_fixMenu->addSeparator();
            connect(menuItem(m_fixMenu, tr("Przywróć transkrypt sprzed poprawek AI"),
                             QStringLiteral("arrow.uturn.backward")),
                    &QAction::triggered, this, [start] { start(Kind::restore); });
        }
        QAbstractButton *button =
            MeetingMenuButton::make(tr("Popraw"), QStringLiteral("wand.and.stars"), m_fixMenu);
        button->setEnabled(!busy);
        row->addWidget(button);
    }
    column->addLayout(row);
    // The stored error is held back while a job runs and shows again if it is still there when the
    // bar is rebuilt afterwards.
    if (!hasJob && meeting.transcriptError)
        column->addWidget(new ToolStatusLine(StoredMessage::text(*meeting.transcriptError),
                                             InlineStatus::Tone::error));
    return bar;
}

// A snapshot of what the three job services are doing for this meeting, made to be compared. It
// holds the kind of the transcript job and the text of the question, so a switch from one job to
// another counts as a change too.
MeetingDetailView::Runs MeetingDetailView::runs() const
{
    Runs runs;
    if (!m_meeting)
        return runs;
    const QUuid id = m_meeting->id;
    const auto transcript = m_services.transcriptRuns.running();
    if (transcript.contains(id))
        runs.transcript = transcript.value(id);
    runs.notes = m_services.notesRuns.running().contains(id);
    if (m_services.askRuns.pending().contains(id))
        runs.question = m_services.askRuns.pending().value(id);
    return runs;
}

// Another meeting's job changes nothing here; this meeting's updates the
// parts that show it and leaves the rest, editors included, as it is.
void MeetingDetailView::refreshRuns()
{
    // The live layout has no transcript bar and neither of the two tab views. When it ends,
    // render() takes a snapshot of its own.
    if (!isShowingMeeting() || isLive())
        return;
    const Runs now = runs();
    // The services signal for all meetings. An equal snapshot means the change was for another
    // one.
    if (m_runs == now || !m_header)
        return;
    m_runs = now;
    const MeetingRecord &meeting = *m_meeting;
    // Needed because the item that deletes the recording is off during a transcript job.
    QWidget *exporting = exportButton(meeting);
    PageLayout::replace(m_headerRow, m_headerExport, exporting);
    m_headerExport->show();
    if (m_transcriptBar) {
        auto *column = qobject_cast<QBoxLayout *>(m_transcriptBar->parentWidget()->layout());
        // transcriptBar() overwrites m_transcriptBar with the new bar, so the old one is held here
        // to be replaced.
        QWidget *current = m_transcriptBar;
        QWidget *fresh = transcriptBar(meeting);
        PageLayout::replace(column, current, fresh);
        fresh->show();
    }
    // Just the view of the open tab is told. The other is deleted when its tab is left and starts
    // from current values when it is made again.
    if (m_aiNotes && m_tab == MeetingDetailTab::aiNotes)
        m_aiNotes->setState(meeting, meeting.status == MeetingStatus::processing, now.notes);
    if (m_ask && m_tab == MeetingDetailTab::ask)
        m_ask->setState(meeting, meeting.status == MeetingStatus::recording, now.question);
}

QWidget *MeetingDetailView::liveSection()
{
    auto *section = new QWidget;
    QBoxLayout *column = MeetingViewKit::column(14, section);
    m_liveBar = new MeetingLiveBar(
        m_services.live->barState(),
        [this] {
            if (m_actions.onOpenModels)
                m_actions.onOpenModels();
        },
        [this] { stopRecording(); });
    column->addWidget(m_liveBar);
    m_consentHolder = new QWidget;
    MeetingViewKit::column(0, m_consentHolder);
    column->addWidget(m_consentHolder);
    // A redraw has retired any earlier card, so the spring goes back to 0 without motion.
    // refreshConsentCard() reads a target of 0 as "no card, or one that is leaving".
    m_cardOpacity->setTarget(0, false);
    refreshConsentCard();
    return section;
}

// Two switches have to agree: the recorder's reminder flag and the lasting setting. The card's
// close button clears just the flag, while "Nie pokazuj więcej" clears both. In the finishing
// phase the card is not shown.
bool MeetingDetailView::showsConsentCard() const
{
    return isLive() && m_services.live->phase().kind == MeetingRecorder::Phase::Kind::recording &&
           m_services.live->showsConsentReminder() && m_services.settings.meetingsConsentReminder();
}

// Brings the card in line with showsConsentCard(). The spring's target says which way the card is
// going, so repeated calls, which liveChanged() makes often, neither add a second card nor start a
// fade again.
void MeetingDetailView::refreshConsentCard()
{
    if (!m_consentHolder)
        return;
    const bool wanted = showsConsentCard();
    // A pane that is not on screen skips the fade as well as one with reduced motion.
    const bool animated = !GlassEnvironment::of(this).reduceMotion() && isVisible();
    // Also entered for a card that is fading out. It is kept and turned round: at 0.4 on the way
    // down it climbs back from there.
    if (wanted && (!m_consentCard || m_cardOpacity->target() <= 0)) {
        if (!m_consentCard) {
            m_consentCard = new MeetingConsentCard(
                [this] {
                    if (m_actions.onCopy)
                        m_actions.onCopy(
                            consentSentence(m_services.settings.meetingsCloudTranscript()));
                },
                [this] {
                    m_services.settings.setMeetingsConsentReminder(false);
                    m_services.live->setShowsConsentReminder(false);
                },
                [this] { m_services.live->setShowsConsentReminder(false); });
            auto *effect = new QGraphicsOpacityEffect(m_consentCard);
            effect->setOpacity(animated ? 0 : 1);
            m_consentCard->setGraphicsEffect(effect);
            m_consentCard->setRecordingStaysLocal(!m_services.settings.meetingsCloudTranscript());
            m_consentHolder->layout()->addWidget(m_consentCard);
            // Places the spring at the start without motion; the call below then runs from 0 to 1,
            // or has nothing left to do when the card appears at once.
            m_cardOpacity->setTarget(animated ? 0 : 1, false);
        }
        m_cardOpacity->setTarget(1, animated);
    } else if (!wanted && m_consentCard && m_cardOpacity->target() > 0) {
        if (animated) {
            // The card stays in place during the fade; the spring's handler in the constructor
            // deletes it at the end.
            m_cardOpacity->setTarget(0, true);
        } else {
            m_cardOpacity->setTarget(0, false);
            // Perhaps from inside one of the card's own actions: it goes once
            // they have returned.
            m_consentCard->hide();
            m_consentCard->deleteLater();
            m_consentCard = nullptr;
        }
    }
}

void MeetingDetailView::stopRecording()
{
    // The layout follows the recorder's phase; nobody waits for the stop.
    detachTask([live = m_services.live] { return stopLive(live); });
}

// Runs on each change the recorder reports. A change of layout needs a full redraw; otherwise just
// the transcript and the consent card are updated, so the notes being typed are not disturbed.
void MeetingDetailView::liveChanged()
{
    if (isLive() != m_wasLive) {
        render();
        return;
    }
    // Some other meeting is being recorded, which this pane does not show.
    if (!m_wasLive)
        return;
    if (m_liveTranscript) {
        const QList<MeetingSegmentRecord> &segments = m_services.live->liveSegments();
        const QMap<MeetingTrack, QString> &partials = m_services.live->partials();
        MeetingTranscriptView::Inputs inputs = m_liveTranscript->inputs();
        // The signal does not say what changed, so equal segments and partial texts are sorted out
        // here and the transcript is not laid out for nothing.
        if (inputs.segments != segments || inputs.partials != partials) {
            QScrollBar *bar = m_liveScroll ? m_liveScroll->verticalScrollBar() : nullptr;
            // Measured before the new text alters the range. The resting place at the end lies
            // between lines and can be short of the maximum: if it is 480 for a maximum of 487,
            // any value from 476 counts as the end. A reader who has scrolled further up is left
            // there.
            const bool atBottom =
                bar &&
                bar->value() >= ScrollLines::topBetweenLines(*m_liveScroll, bar->maximum()) - 4;
            inputs.segments = segments;
            inputs.partials = partials;
            m_liveTranscript->setInputs(std::move(inputs));
            if (atBottom)
                QTimer::singleShot(0, m_liveScroll, [scroll = QPointer<QScrollArea>(m_liveScroll)] {
                    if (scroll)
                        ScrollLines::showEnd(*scroll);
                });
        }
    }
    refreshConsentCard();
}

// Puts the live transcript and the notes side by side in one box layout. Both columns are made
// once for each redraw; applyLiveWidth() later changes just the direction and the sizes.
QWidget *MeetingDetailView::liveLayout(const MeetingRecord &meeting)
{
    m_liveColumns = new QWidget;
    m_liveColumnsLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_liveColumns);
    m_liveColumnsLayout->setContentsMargins(0, 0, 0, 0);
    auto title = [](const QString &text, const QString &symbol) {
        auto *row = new QWidget;
        QBoxLayout *line = MeetingViewKit::row(6, row);
        auto *icon = new QLabel;
        icon->setPixmap(GlassSymbols::pixmap(symbol, 12, GlassColor::textSecondary, 2));
        line->addWidget(icon);
        line->addWidget(
            new GlassLabel(text, GlassFont::ui(12, QFont::Medium), GlassColor::textSecondary));
        line->addStretch(1);
        row->setAccessibleName(text);
        return row;
    };
    auto *transcriptColumn = new QWidget;
    QBoxLayout *left = MeetingViewKit::column(8, transcriptColumn);
    left->addWidget(title(tr("Transkrypt na żywo"), QStringLiteral("text.quote")));
    auto *content = new QWidget;
    m_liveScroll = MeetingViewKit::scrollRegion(content);
    QBoxLayout *contentColumn = MeetingViewKit::column(0, content);
    contentColumn->setContentsMargins(0, 6, 0, 18);
    m_liveTranscript = new MeetingTranscriptView({meeting,
                                                  m_services.live->liveSegments(),
                                                  m_services.live->partials(),
                                                  true,
                                                  std::nullopt,
                                                  {},
                                                  {}});
    m_liveTranscript->followScrolling(m_liveScroll);
    contentColumn->addWidget(m_liveTranscript);
    contentColumn->addStretch(1);
    MeetingEdgeFade::apply(m_liveScroll->viewport());
    // Opens at the newest lines, after the first layout has given the region its range. The region
    // is also the timer's context, so the raw pointer is not used once it is destroyed.
    QTimer::singleShot(0, m_liveScroll, [scroll = m_liveScroll] { ScrollLines::showEnd(*scroll); });
    left->addWidget(m_liveScroll, 1);
    m_liveColumnsLayout->addWidget(transcriptColumn, 1);

    m_notesColumn = new QWidget;
    QBoxLayout *right = MeetingViewKit::column(8, m_notesColumn);
    right->addWidget(title(tr("Notatki"), QStringLiteral("note.text")));
    // The same editor as on the notes tab. When the recording ends render() moves it there, with
    // its text and the keyboard focus.
    if (!m_notesEditor && m_services.notesDraft) {
        m_notesEditor = new MeetingNotesEditor(
            *m_services.notesDraft, [this] { return currentNoteTime(); }, this);
    }
    if (m_notesEditor) {
        right->addWidget(m_notesEditor, 1);
        m_notesEditor->show();
    }
    m_liveColumnsLayout->addWidget(m_notesColumn);
    // Reads m_notesColumn and m_liveColumnsLayout, so it comes after both are set.
    applyLiveWidth();
    return m_liveColumns;
}

void MeetingDetailView::applyLiveWidth()
{
    if (!m_liveColumnsLayout)
        return;
    // One layout whose direction changes: the columns keep their state.
    const bool stacked = stacksLiveColumns(m_liveWidth);
    m_liveColumnsLayout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_liveColumnsLayout->setSpacing(stacked ? 14 : 16);
    // Each branch has to undo the limits of the other. Stacked, the notes are 110 high and free in
    // width; side by side they have a fixed width and are free in height. A limit left over from
    // the other direction would squeeze the column.
    if (stacked) {
        m_notesColumn->setMinimumWidth(0);
        m_notesColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        m_notesColumn->setFixedHeight(110);
    } else {
        m_notesColumn->setMinimumHeight(0);
        m_notesColumn->setMaximumHeight(QWIDGETSIZE_MAX);
        m_notesColumn->setFixedWidth(qRound(liveNotesWidth(m_liveWidth)));
    }
}

// A width of 0 means none has been measured yet and counts as side by side. The limit itself is
// still wide enough: stacking starts one step below it.
bool MeetingDetailView::stacksLiveColumns(double width)
{
    return width > 0 && width < liveStackWidth;
}

// Takes 42 percent of the width, held between 220 and 320: 500 gives 210 and so 220, 700 gives
// 294, and 900 gives 378 and so 320.
double MeetingDetailView::liveNotesWidth(double width)
{
    double notes = width * 0.42;
    if (notes <= 220)
        notes = 220;
    if (notes > 320)
        notes = 320;
    return notes;
}

// The setting and the sentence look at it from opposite sides, hence the negation: with cloud
// transcripts on, the text must not claim that the recording stays local.
QString MeetingDetailView::consentSentence(bool cloudTranscript)
{
    return MeetingConsentCard::sentence(!cloudTranscript);
}

void MeetingDetailView::resizeEvent(QResizeEvent *event)
{
    MeetingDetailPane::resizeEvent(event);
    if (!isLive()) {
        // The picker is rebuilt only when the width crosses the point where the full one fits.
        // tabPickerRow() updates m_pickerCompact, so further resizes on the same side change
        // nothing.
        if (m_pickerRow && picksCompactTabs() != m_pickerCompact) {
            auto *column = qobject_cast<QBoxLayout *>(m_body->layout());
            PageLayout::replace(column, m_pickerRow, tabPickerRow());
            m_pickerRow->show();
        }
        return;
    }
    m_liveWidth = std::max(0, this->width() - 44);
    applyLiveWidth();
}

void MeetingDetailView::hideEvent(QHideEvent *event)
{
    MeetingDetailPane::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimized. Only a
    // hide by the application, such as leaving the page, writes the notes.
    if (!event->spontaneous() && m_services.notesDraft)
        m_services.notesDraft->flush();
}

void MeetingDetailView::setNotice(const QString &text, InlineStatus::Tone tone)
{
    m_notice = Notice{QUuid::createUuid(), text, tone};
    m_noticeTimer.start();
    refreshNotice();
}

// The notice lives in m_notice and not in the line, so a redraw, which makes a new line, shows it
// again for the rest of its time.
void MeetingDetailView::refreshNotice()
{
    if (!m_noticeLine)
        return;
    if (m_notice)
        m_noticeLine->setStatus(m_notice->text, m_notice->tone);
    m_noticeLine->setVisible(m_notice.has_value());
}

// Shows the new title at once and writes it in the background. The edit is measured against the
// last saved title; when that belongs to another meeting, `from` is empty. If editedTitle()
// returns nothing, there is nothing to save.
void MeetingDetailView::rename(QUuid id, const QString &to)
{
    const QString from =
        m_savedTitle && m_savedTitle->first == id ? m_savedTitle->second : QString();
    const std::optional<QString> title = MeetingRecord::editedTitle(to, from);
    if (!title)
        return;
    if (m_meeting && m_meeting->id == id) {
        m_meeting->title = *title;
        if (m_titleEditor)
            m_titleEditor->setTitle(*title);
    }
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would go with the temporary lambda at the end of this
    // statement, before the write is done.
    auto renaming = [](QPointer<MeetingDetailView> self, std::shared_ptr<Database> database,
                       QUuid id, QString title) -> QCoro::Task<void> {
        std::optional<MeetingRecord> saved;
        try {
            auto writing = FutureResult::await(database->modifyMeeting(
                id, [title](MeetingRecord &meeting) { meeting.title = title; }));
            saved = co_await std::move(writing);
        } catch (...) {
            qCCritical(Log::data(), "Meeting title could not be saved: %s",
                       qUtf8Printable(errorLogText(std::current_exception())));
            if (!self)
                co_return;
            // Back to what the store holds: the last title that was saved.
            if (self->m_meeting && self->m_meeting->id == id && self->m_savedTitle &&
                self->m_savedTitle->first == id) {
                self->m_meeting->title = self->m_savedTitle->second;
                if (self->m_titleEditor)
                    self->m_titleEditor->setTitle(self->m_savedTitle->second);
            }
            self->setNotice(tr("Nie udało się zapisać tytułu."), InlineStatus::Tone::error);
            co_return;
        }
        // Without a view or a saved record there is nothing to show or to report.
        if (!self || !saved)
            co_return;
        // The redraw is just for a meeting that is still loaded here. onRenamed below runs even
        // when another one has been opened meanwhile, so the page learns of the new title.
        if (self->m_meeting && self->m_meeting->id == saved->id) {
            self->m_savedTitle = std::pair(saved->id, saved->title);
            self->m_meeting = saved;
            self->render();
        }
        if (self->m_actions.onRenamed)
            self->m_actions.onRenamed(*saved);
    }(this, m_services.database, id, *title);
    Q_UNUSED(renaming);
}

// Writes one speaker's name into the stored record and then shows the record that comes back.
// Unlike a title, the name is not shown before the write, so a failure has nothing to undo.
void MeetingDetailView::renameSpeaker(const QString &key, const QString &name)
{
    auto renaming = [](QPointer<MeetingDetailView> self, std::shared_ptr<Database> database,
                       QUuid id, QString key, QString name) -> QCoro::Task<void> {
        std::optional<MeetingRecord> saved;
        try {
            auto writing = FutureResult::await(
                database->modifyMeeting(id, [key, name](MeetingRecord &meeting) {
                    // An empty name takes the entry out of the map rather than storing an empty
                    // one.
                    if (name.isEmpty())
                        meeting.speakerNames.remove(key);
                    else
                        meeting.speakerNames.insert(key, name);
                }));
            saved = co_await std::move(writing);
        } catch (...) {
            qCCritical(Log::data(), "Speaker name could not be saved: %s",
                       qUtf8Printable(errorLogText(std::current_exception())));
            if (self)
                self->setNotice(tr("Nie udało się zapisać imienia."), InlineStatus::Tone::error);
            co_return;
        }
        // The answer may come after another meeting was selected. It is shown only if the meeting
        // it was written for is still the selected one.
        if (self && saved && saved->id == self->m_inputs.meetingID && saved->id == id) {
            self->m_meeting = saved;
            self->render();
        }
    }(this, m_services.database, m_inputs.meetingID, key, name);
    Q_UNUSED(renaming);
}

// Empties just the questions of the record as the store has it, leaving its other fields alone.
// The redraw hands the saved record to the ask view, which then goes back to its empty state.
void MeetingDetailView::clearQuestions(QUuid id)
{
    auto clearing = [](QPointer<MeetingDetailView> self, std::shared_ptr<Database> database,
                       QUuid id) -> QCoro::Task<void> {
        std::optional<MeetingRecord> saved;
        try {
            auto writing = FutureResult::await(database->modifyMeeting(
                id, [](MeetingRecord &meeting) { meeting.questions = {}; }));
            saved = co_await std::move(writing);
        } catch (...) {
            qCCritical(Log::data(), "Meeting questions could not be cleared: %s",
                       qUtf8Printable(errorLogText(std::current_exception())));
            if (self)
                self->setNotice(tr("Nie udało się wyczyścić pytań."), InlineStatus::Tone::error);
            co_return;
        }
        if (self && saved && saved->id == self->m_inputs.meetingID) {
            self->m_meeting = saved;
            self->render();
        }
    }(this, m_services.database, id);
    Q_UNUSED(clearing);
}

void MeetingDetailView::copyMarkdown()
{
    if (!m_meeting)
        return;
    if (m_actions.onCopy)
        m_actions.onCopy(MeetingExport::markdown(*m_meeting, m_segments, true));
    setNotice(tr("Skopiowano do schowka."), InlineStatus::Tone::success);
}

void MeetingDetailView::save(MeetingDetailServices::ExportFormat format)
{
    auto saving = saveTask(format);
    Q_UNUSED(saving);
}

QCoro::Task<void> MeetingDetailView::saveTask(MeetingDetailServices::ExportFormat format)
{
    if (!m_meeting || !m_services.chooseFile)
        co_return;
    using Format = MeetingDetailServices::ExportFormat;
    // Copies, because the file dialog is awaited below and another meeting may be loaded before it
    // closes. What is saved is the meeting as it was when the user asked.
    const MeetingRecord meeting = *m_meeting;
    const QList<MeetingSegmentRecord> segments = m_segments;
    const QString proposed = MeetingExport::fileName(
        meeting.title, format == Format::json ? QStringLiteral("json") : QStringLiteral("md"));
    QPointer<MeetingDetailView> self(this);
    auto choosing = m_services.chooseFile(proposed, format, this);
    const std::optional<QString> path = co_await std::move(choosing);
    // No path means that no file was chosen, so the export ends without a notice.
    if (!path || !self)
        co_return;
    try {
        const QByteArray data = format == Format::json
                                    ? MeetingExport::json(meeting, segments)
                                    : MeetingExport::markdown(meeting, segments, true).toUtf8();
        // Thrown so that a failed write shares the log entry and the notice with an error from the
        // export itself.
        if (const std::optional<QString> failure = writeFileAtomically(*path, data))
            throw std::runtime_error(failure->toStdString());
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qCCritical(Log::data(), "Meeting export failed: %s", qUtf8Printable(errorLogText(error)));
        self->setNotice(tr("Nie udało się zapisać pliku: %1").arg(errorUserText(error)),
                        InlineStatus::Tone::error);
        co_return;
    }
    self->setNotice(tr("Zapisano %1.").arg(QFileInfo(*path).fileName()),
                    InlineStatus::Tone::success);
}

// Starts one second early, so the first words are not cut off: 12.4 plays from 11.4, and 0.3 from
// 0. The bar is put up before the player starts.
void MeetingDetailView::play(MeetingTrack track, double seconds)
{
    const QString path = AppPaths::meetingTrackURL(m_inputs.meetingID, track);
    m_playback = Playback{m_inputs.meetingID, track};
    refreshPlaybackBar();
    m_player->play(path, std::max(0.0, seconds - 1));
}

// A citation holds a time but no track, so the track is that of the segment found for this time,
// or `them` when none is found.
void MeetingDetailView::playCitation(double seconds)
{
    const std::optional<MeetingSegmentRecord> segment =
        MeetingCitations::segment(seconds, m_segments);
    play(segment ? segment->track : MeetingTrack::them, seconds);
}

void MeetingDetailView::closePlayback()
{
    // Clearing m_playback is what takes the bar away: refreshPlaybackBar() then finds nothing to
    // show.
    m_player->stop();
    m_playback.reset();
    refreshPlaybackBar();
}

QWidget *MeetingDetailView::makePlaybackBar(const Playback &playback)
{
    auto *bar = new QWidget;
    QBoxLayout *row = MeetingViewKit::row(10, bar);
    auto *label = new GlassLabel(MeetingLabel::defaultLabel(playback.track),
                                 GlassFont::ui(12, QFont::Medium), GlassColor::textSecondary);
    row->addWidget(label);
    row->addWidget(
        new AudioPlayerView(AppPaths::meetingTrackURL(playback.meetingID, playback.track),
                            m_player.get()),
        1);
    auto *close = new ToolIconButton(QStringLiteral("xmark"), tr("Zamknij odtwarzacz"), 26);
    connect(close, &QAbstractButton::clicked, this, &MeetingDetailView::closePlayback);
    row->addWidget(close);
    return bar;
}

void MeetingDetailView::refreshPlaybackBar()
{
    if (!m_playbackHolder)
        return;
    // Playback belongs to one meeting; its bar is not shown under another.
    const bool shows = m_playback && m_playback->meetingID == m_inputs.meetingID;
    if (m_playbackBar) {
        // The bar's own close button can lead here, so the bar is hidden now and destroyed after
        // the click has returned.
        m_playbackBar->hide();
        m_playbackBar->deleteLater();
        m_playbackBar = nullptr;
    }
    if (shows) {
        m_playbackBar = makePlaybackBar(*m_playback);
        m_playbackHolder->layout()->addWidget(m_playbackBar);
    }
    placePlayback();
}

void MeetingDetailView::placePlayback()
{
    if (!m_playbackHolder || !m_body)
        return;
    // In the compact page the bar takes the meta line's place under the
    // title, so the transcript keeps the lines it would cover below.
    auto *body = static_cast<QBoxLayout *>(m_body->layout());
    const bool inHeader = m_compact && m_headerTitles;
    // Moves the holder only if it is not where it belongs, so a call that changes nothing does not
    // take a playing bar out of its parent.
    if ((inHeader ? m_headerTitles : body)->indexOf(m_playbackHolder) < 0) {
        // Moved to another parent, the bar is hidden on the way; the track
        // plays on.
        auto *player = m_playbackHolder->findChild<AudioPlayerView *>();
        if (player)
            player->setMoving(true);
        // It may be in either layout, or in neither when it is new; removeWidget() does nothing
        // for a widget the layout does not hold.
        body->removeWidget(m_playbackHolder);
        if (m_headerTitles)
            m_headerTitles->removeWidget(m_playbackHolder);
        if (inHeader)
            m_headerTitles->insertWidget(1, m_playbackHolder);
        else
            body->addWidget(m_playbackHolder);
        if (player)
            player->setMoving(false);
    }
    m_playbackHolder->layout()->setContentsMargins(0, 0, 0, inHeader ? 0 : 6);
    // The meta line gives way just when the page is compact and a bar is there. Closing the bar,
    // or leaving the compact page, brings it back.
    if (m_headerMeta)
        m_headerMeta->setVisible(!inHeader || !m_playbackBar);
}

// Decides whether the requested jump can be made now. It runs after each redraw of a shown meeting
// and on inputs that need no redraw, so it compares a key of jump, meeting, number of segments and
// tab, and does nothing while that stays the same. Otherwise each redraw would restart the wait.
void MeetingDetailView::checkJump()
{
    const JumpKey key{m_inputs.jump ? std::optional<QUuid>(m_inputs.jump->id) : std::nullopt,
                      m_meeting ? std::optional<QUuid>(m_meeting->id) : std::nullopt,
                      m_segments.size(), m_tab};
    if (m_jumpKey == key)
        return;
    m_jumpKey = key;
    // A new key cancels a wait in progress.
    m_jumpTimer.stop();
    m_jumpTarget.reset();
    const std::optional<MeetingTranscriptJump> &jump = m_inputs.jump;
    // A jump is carried out once; later redraws with the same inputs do not scroll back to it.
    if (!jump || jump->id == m_handledJumpID)
        return;
    if (jump->meetingID != m_inputs.meetingID || m_tab != MeetingDetailTab::transcript)
        return;
    if (!isShowingMeeting() || isLive())
        return;
    const auto items = MeetingTranscriptLines::items(m_segments, m_meeting->interruptions);
    // The segment is not among the lines yet. Nothing is marked as handled, so when a reload
    // raises the count, from 40 to 41 say, the key differs and the jump is tried again.
    if (!MeetingTranscriptLines::lineID(jump->segmentID, items))
        return;
    // Names the jump the timer is waiting for; performJump() checks it against the inputs of that
    // later moment.
    m_jumpTarget = jump->id;
    m_jumpTimer.start();
}

void MeetingDetailView::performJump()
{
    const std::optional<MeetingTranscriptJump> &jump = m_inputs.jump;
    // The inputs can change during the wait, so the jump must still be the one the timer was
    // started for.
    if (!jump || m_jumpTarget != jump->id || !m_meeting)
        return;
    m_jumpTarget.reset();
    m_handledJumpID = jump->id;
    // Worked out anew, as the segments may have been replaced since checkJump() looked.
    const auto items = MeetingTranscriptLines::items(m_segments, m_meeting->interruptions);
    if (const std::optional<QUuid> line = MeetingTranscriptLines::lineID(jump->segmentID, items))
        scrollToLine(line->toString(QUuid::WithoutBraces).toUpper());
    // Read before m_highlighted is overwritten. A second jump to a segment that is still lit does
    // not prolong its highlight.
    const bool sameSegment = m_highlighted == jump->segmentID && m_highlightTimer.isActive();
    m_highlighted = jump->segmentID;
    if (m_transcript)
        m_transcript->setHighlightedSegmentID(m_highlighted);
    if (!sameSegment)
        m_highlightTimer.start();
}

void MeetingDetailView::scrollToLine(const QString &lineID)
{
    if (!m_scroll || !m_transcript)
        return;
    // Sizes the content now; otherwise the position of the row could come from before its last
    // layout.
    m_scroll->widget()->adjustSize();
    const std::optional<QRect> row = m_transcript->rowRect(lineID);
    if (!row)
        return;
    const QPoint inContent = m_transcript->mapTo(m_scroll->widget(), row->center());
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Puts the middle of the row in the middle of the viewport, as far as the range allows: a row
    // centred at 900 in a viewport 400 high scrolls to 700, and one centred at 120 to the minimum.
    const int target = std::clamp(inContent.y() - m_scroll->viewport()->height() / 2,
                                  bar->minimum(), bar->maximum());
    if (GlassEnvironment::of(this).reduceMotion()) {
        // The spring is set along with the bar, so it rests at the same place and does not pull
        // the view back to an older target.
        m_scrollSpring->setTarget(target, false);
        bar->setValue(target);
        bar->setValue(ScrollLines::topBetweenLines(*m_scroll, bar->value()));
        return;
    }
    // The user may have scrolled since the spring last moved. It first takes the bar's present
    // position without motion, so the animation starts from what is on screen.
    m_scrollSpring->setTarget(bar->value(), false);
    m_scrollSpring->setTarget(target, true);
}

// Changes spacing and padding in place, without a redraw, so editors and scroll position are
// untouched. render() uses the same 8 and 14 for a new body, which keeps both ways of getting here
// alike.
void MeetingDetailView::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    if (m_body && m_body->layout())
        m_body->layout()->setSpacing(compact ? 8 : 14);
    const int padding = compact ? 14 : 22;
    const int spacing = compact ? 10 : 14;
    m_panel->setContentsMargins(padding, padding, padding, padding);
    m_panel->setSpacing(spacing);
    // The playback bar's place depends on the compact flag, so it may have to move between body
    // and header.
    placePlayback();
}

MeetingTitleEditor *MeetingDetailView::titleEditor() const
{
    return m_titleEditor;
}
