/*
 * Shows the meetings page as one of three faces in a stack: blank until the model has loaded, an
 * empty state, or the populated page with search, list and detail. User input goes to
 * MeetingsPageModel and comes back as its signals; refresh() picks the face and updates all of it,
 * while narrower signals update only their part. Layout takes a second path: eventFilter() sees
 * resizes and layout requests, refreshColumns() picks the arrangement from measured sizes, and
 * fitStackedList() and fitPage() set the heights. The populated face must be built before the
 * signals are connected, because the handlers use its widgets unchecked.
 */
#include "UI/Meetings/MeetingsView.h"

#include "App/Settings/AppSettings.h"
#include "Meetings/Calendar/MeetingCalendar.h"
#include "Meetings/Search/MeetingSearchResults.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/LoadFailureNotice.h"
#include "UI/Main/PageContext.h"
#include "UI/Main/PageLayout.h"
#include "UI/Main/PageScrollArea.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolNoticePanel.h"
#include "UI/Main/Tools/ToolSearchField.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Meetings/MeetingListView.h"
#include "UI/Meetings/MeetingRecordButton.h"
#include "UI/Meetings/MeetingViewKit.h"
#include "UI/Meetings/MeetingsEmptyState.h"
#include "UI/Meetings/MeetingsPageRecorder.h"
#include "UI/Meetings/UpcomingMeetingsStrip.h"
#include "UI/Notes/NoteMatchesStrip.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <QStackedWidget>

#include <algorithm>

namespace {

// A column at most 960 pt wide, centred, 22 pt from the sides.
QWidget *framed(QWidget *content, QWidget *parent, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(22, 0, 22, 0);
    content->setParent(holder);
    // The 960 includes the two side margins of 22, so the content itself gets at most 916.
    content->setMaximumWidth(960 - 44);
    // An item with an alignment is held to its size hint by the layout. The default value is
    // therefore not passed on, and the content fills the width up to its limit; any other
    // alignment keeps the content's own width.
    if (alignment == Qt::AlignLeft)
        row->addWidget(content, 1);
    else
        row->addWidget(content, 1, alignment);
    return holder;
}

} // namespace

MeetingsView::MeetingsView(const PageContext &context, MeetingsPageServices services,
                           QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_model(new MeetingsPageModel(m_services.model, this))
    , m_faces(new QStackedWidget(this))
    , m_blank(new QWidget)
    , m_storeTemporary(context.storeTemporary)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_faces);
    m_faces->addWidget(m_blank);
    // Must come before the load failure notice below, since it creates the slot that the notice
    // goes into.
    buildPopulated();
    m_loadFailure = LoadFailureNotice::make(
        tr("Nie udało się wczytać spotkań."), [this] { m_model->retry(); },
        LoadFailureNotice::dataFolderOpener(context.openUrl));
    m_loadFailureSlot->addWidget(m_loadFailure);
    m_loadFailureSlot->addStretch(1);

    connect(m_model, &MeetingsPageModel::listChanged, this, &MeetingsView::refresh);
    // Leaves the face, the list's content and the calendar cards alone. The columns are included
    // because the compact page shows either the list or the detail, depending on the selection.
    connect(m_model, &MeetingsPageModel::selectionChanged, this, [this] {
        m_list->setSelected(m_model->selectedID());
        refreshColumns();
        refreshHeader();
        refreshDetail();
    });
    connect(m_model, &MeetingsPageModel::tabChanged, this, &MeetingsView::refreshDetail);
    connect(m_model, &MeetingsPageModel::jumpChanged, this, &MeetingsView::refreshDetail);
    // A typed query is already in the field when it comes back from the model, so the round trip
    // ends here. Only a query set from another place, such as previewQuery, is written into the
    // field.
    connect(m_model, &MeetingsPageModel::queryChanged, this, [this] {
        if (m_search->text() != m_model->query())
            m_search->setText(m_model->query());
    });
    connect(m_model, &MeetingsPageModel::liveChanged, this, [this] { refresh(); });
    connect(&m_services.settings, &AppSettings::meetingsCalendarChanged, this,
            &MeetingsView::refresh);
    connect(&m_services.settings, &AppSettings::meetingsCalendarPromptDismissedChanged, this,
            &MeetingsView::refresh);
    connect(&m_services.calendar, &MeetingCalendar::accessChanged, this, &MeetingsView::refresh);
    connect(&m_services.calendar, &MeetingCalendar::upcomingChanged, this, &MeetingsView::refresh);

    // The callback holds only the model, which is also handed over as the first argument; it does
    // not touch the page.
    if (m_services.watchRuns)
        m_services.watchRuns(m_model, [model = m_model] { model->reloadIfNeeded(); });
    if (m_services.previewTab)
        m_model->setTab(*m_services.previewTab);
    if (m_services.previewQuery)
        m_model->setQuery(*m_services.previewQuery);
    // Comes last, when the signals are connected and the preview tab and query are set, so that
    // even a load which finishes at once reaches refresh().
    m_model->reloadIfNeeded();
}

MeetingsView::~MeetingsView() = default;

int MeetingsView::stackedListHeight(const QList<MeetingRecord> &meetings,
                                    const QHash<QUuid, int> &lineCounts, qsizetype rows)
{
    QList<int> heights;
    // A meeting without an entry in lineCounts counts as having 0 lines, because QHash::value()
    // returns a default int. The heights keep the order of the meetings.
    for (const MeetingRecord &meeting : meetings)
        heights.append(MeetingListView::rowHeightFor(lineCounts.value(meeting.id)));
    return MeetingListView::collapsedHeight(heights, rows);
}

std::pair<QString, QString> MeetingsView::noResultsTexts(const QString &query, bool notesMatch)
{
    // The note matches are shown above this panel, so saying that nothing matches would contradict
    // them.
    if (notesMatch)
        return {tr("Brak spotkań"),
                tr("Żadne spotkanie nie pasuje do „%1”, ale pasują notatki powyżej.").arg(query)};
    return {tr("Brak wyników"), tr("Nic nie pasuje do „%1”.").arg(query)};
}

MeetingsView::Face MeetingsView::face() const
{
    if (m_faces->currentWidget() == m_blank)
        return Face::blank;
    if (m_empty && m_faces->currentWidget() == m_empty)
        return Face::empty;
    // Also the answer while the load failure or the no-results panel shows, since both are parts
    // of the populated page.
    return Face::populated;
}

void MeetingsView::buildPopulated()
{
    m_populated = new QWidget;
    // It scrolls only when the smallest list and the detail's least room do
    // not fit under the header and its cards.
    // The page sizes its content itself (fitPage): a resizable area would
    // make it as tall as its wrapped texts' preferred heights, not its least.
    m_populatedScroll = new PageScrollArea;
    m_populatedScroll->setFrameShape(QFrame::NoFrame);
    m_populatedScroll->setWidgetResizable(false);
    m_populatedScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_populatedScroll->viewport()->setAutoFillBackground(false);
    m_populatedScroll->setWidget(m_populated);
    m_populated->setAutoFillBackground(false);
    // Resizing the viewport changes the room there is, and a layout request from the page changes
    // the room it needs. Both lead to fitPage(), which does the work that widgetResizable would
    // otherwise do.
    m_populatedScroll->viewport()->installEventFilter(this);
    m_populated->installEventFilter(this);
    m_populatedColumn = new QVBoxLayout(m_populated);
    m_populatedColumn->setContentsMargins(0, 0, 0, 0);
    m_populatedColumn->setSpacing(0);

    // Header.
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    auto *searchColumn = new QVBoxLayout;
    searchColumn->setSpacing(6);
    // 360 pt wide where the header has room, narrower beside the buttons
    // in a small window.
    m_search = new ToolSearchField(tr("Szukaj w spotkaniach"), header);
    m_search->setMaximumWidth(searchWidth);
    m_search->setMinimumWidth(searchMinimumWidth);
    connect(m_search, &ToolSearchField::textChanged, this,
            [this](const QString &text) { m_model->setQuery(text); });
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(0);
    searchRow->addWidget(m_search, 1);
    // Takes the width left over once the field has reached its maximum, which keeps the field at
    // the left edge.
    searchRow->addStretch(0);
    searchColumn->addLayout(searchRow);
    m_count = new GlassLabel(QString(), GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                             GlassColor::textSecondary, header);
    m_count->setContentsMargins(4, 0, 0, 0);
    searchColumn->addWidget(m_count);
    headerRow->addLayout(searchColumn, 1);
    if (m_services.askAll) {
        m_askAll = new GlassButton(
            tr("Zapytaj wszystkie"), QStringLiteral("bubble.left.and.text.bubble.right"),
            GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), header);
        m_askAll->setToolTip(tr("Zadaj pytanie o wszystkie spotkania"));
        m_askAll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(m_askAll, &QAbstractButton::clicked, this, [this] {
            // The sheet may outlive the page (it is rebuilt on every switch).
            const QPointer<MeetingsView> self(this);
            m_services.askAll(this, [self](QUuid id, std::optional<double> seconds) {
                if (self)
                    self->m_model->openCitation(id, seconds);
            });
        });
        headerRow->addWidget(m_askAll, 0, Qt::AlignTop);
    }
    headerRow->addSpacing(10);
    m_listToggle =
        new ToolIconButton(QStringLiteral("sidebar.left"), tr("Pokaż listę spotkań"), 32, header);
    // One button drives two separate flags: the page's own in the compact arrangement, and the
    // model's while a live meeting is selected in the wide one. refreshListToggle() picks the
    // label by the same split.
    connect(m_listToggle, &QAbstractButton::clicked, this, [this] {
        if (m_compact)
            showCompactList(!showsCompactList());
        else
            m_model->setShowsListWhileLive(!m_model->showsListWhileLive());
    });
    headerRow->addWidget(m_listToggle, 0, Qt::AlignTop);
    // The idle state and the empty action are placeholders until refreshHeader() sets the real
    // ones.
    m_record = new MeetingRecordButton(false, {}, header);
    headerRow->addWidget(m_record, 0, Qt::AlignTop);
    // Kept in a member because refreshColumns() changes its height, 14 normally and 6 in the
    // compact page. The column layout owns it.
    m_headerSpacing = new QSpacerItem(0, 14, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_populatedColumn->addSpacerItem(m_headerSpacing);
    m_populatedColumn->addWidget(framed(header, m_populated));

    // The slot sits in a holder, and the holder in a frame. refreshColumns() climbs those two
    // parents and hides the frame, so the 14 above an absent card disappears too; changing the
    // nesting here breaks that climb.
    auto *calendarHolder = new QWidget;
    m_calendarSlot = new QVBoxLayout(calendarHolder);
    m_calendarSlot->setContentsMargins(0, 14, 0, 0);
    m_populatedColumn->addWidget(framed(calendarHolder, m_populated));
    auto *upcomingHolder = new QWidget;
    m_upcomingSlot = new QVBoxLayout(upcomingHolder);
    m_upcomingSlot->setContentsMargins(0, 14, 0, 0);
    m_populatedColumn->addWidget(framed(upcomingHolder, m_populated));
    m_failure = new QWidget;
    m_failureSlot = new QVBoxLayout(m_failure);
    m_failureSlot->setContentsMargins(0, 8, 0, 0);
    m_populatedColumn->addWidget(framed(m_failure, m_populated));

    m_notes = new NoteMatchesStrip([this](QUuid id) {
        if (m_services.openNote)
            m_services.openNote(id);
    });
    auto *notesHolder = new QWidget;
    auto *notesLayout = new QVBoxLayout(notesHolder);
    notesLayout->setContentsMargins(0, 10, 0, 0);
    notesLayout->addWidget(m_notes);
    m_populatedColumn->addWidget(framed(notesHolder, m_populated));

    // The list beside (or above) the detail.
    m_columns = new QWidget;
    m_columns->installEventFilter(this);
    m_columnsLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_columns);
    m_columnsLayout->setContentsMargins(0, 16, 0, 22);
    m_columnsLayout->setSpacing(16);
    m_list = new MeetingListView(m_columns);
    // Holds for the side-by-side arrangement only; refreshColumns() lifts it when the list stands
    // above the detail.
    m_list->setFixedWidth(listWidth);
    // A meeting chosen in the compact page's list takes the page.
    connect(m_list, &MeetingListView::selected, this, [this](QUuid id) {
        // The selection has to come first: without one, showsCompactList() stays true whatever the
        // flag says. The second call is needed as well, because a set flag keeps the list open
        // even when a meeting is selected.
        m_model->select(id);
        showCompactList(false);
    });
    connect(m_list, &MeetingListView::hitOpened, this,
            [this](QUuid id, const MeetingSearchHitLine &line) {
                m_model->openHit(line, id);
                showCompactList(false);
            });
    // The list asks the model for lines and receives them through linesArrived, which adds them
    // without going through refresh().
    connect(m_list, &MeetingListView::linesWanted, m_model, &MeetingsPageModel::wantLines);
    connect(m_model, &MeetingsPageModel::linesArrived, m_list, &MeetingListView::addLines);
    m_columnsLayout->addWidget(m_list, 0, Qt::AlignTop);
    // One of the hint and the pane shows. A plain column, not a stacked
    // widget: that would give the hint's or pane's preferred height as the
    // least it needs, and the page would scroll for it.
    m_detailStack = new QWidget(m_columns);
    MeetingViewKit::column(0, m_detailStack);
    // What the detail needs changes with its tab and rows.
    m_detailStack->installEventFilter(this);
    auto *hint = new GlassPanel({22, 28, std::nullopt, Qt::AlignHCenter, 14});
    // This stretch and the one after the label share the spare height, so the hint stays in the
    // middle.
    hint->rows()->addStretch(1);
    hint->addRow(new GlassLabel(tr("Wybierz spotkanie z listy."),
                                GlassFont::face(QStringLiteral("Inter-Regular"), 14),
                                GlassColor::textSecondary));
    hint->rows()->addStretch(1);
    m_detailHint = hint;
    m_detailStack->layout()->addWidget(m_detailHint);
    if (m_services.makeDetail) {
        // Filled by position, so the order must match the fields of MeetingDetailActions. Deleting
        // goes through a confirmation first, while renaming and changing the tab go straight to
        // the model.
        MeetingDetailActions actions{
            m_services.copy,
            [this](QUuid id) { askToDelete(id); },
            [this](QUuid id) { askToDeleteAudio(id); },
            m_services.openModels,
            [this](const MeetingRecord &meeting) { m_model->renamed(meeting); },
            [this](MeetingDetailTab tab) { m_model->setTab(tab); },
        };
        // The factory may be absent or return null. m_pane is then null, and refreshDetail() shows
        // the hint even with a meeting selected.
        m_pane = m_services.makeDetail(std::move(actions), m_detailStack);
        if (m_pane)
            m_detailStack->layout()->addWidget(m_pane);
    }
    m_columnsLayout->addWidget(m_detailStack, 1);
    m_populatedColumn->addWidget(framed(m_columns, m_populated), 1);

    m_noResults = new QWidget;
    auto *noResultsColumn = new QVBoxLayout(m_noResults);
    // From the top, under the note matches: centred, it left a band above.
    noResultsColumn->setContentsMargins(0, 16, 0, 24);
    auto *panel = new GlassPanel({32, 28, std::nullopt, Qt::AlignHCenter, 12});
    panel->setMaximumWidth(440);
    panel->addRow(new GlassSymbolView(QStringLiteral("magnifyingglass"), 36, GlassColor::icon));
    m_noResultsTitle =
        new GlassLabel(QString(), GlassFont::display(17, QFont::DemiBold), GlassColor::textPrimary);
    panel->addRow(m_noResultsTitle);
    m_noResultsMessage = new GlassLabel(
        QString(), GlassFont::face(QStringLiteral("Inter-Regular"), 14), GlassColor::textSecondary);
    m_noResultsMessage->setWrapping();
    m_noResultsMessage->setAlignment(Qt::AlignHCenter);
    panel->rows()->addWidget(m_noResultsMessage);
    noResultsColumn->addLayout(centredRow(panel));
    noResultsColumn->addStretch(1);
    m_populatedColumn->addWidget(m_noResults, 1);
    // In the column, where the list or the no-results panel would stand.
    auto *failureHolder = new QWidget;
    m_loadFailureSlot = new QVBoxLayout(failureHolder);
    m_loadFailureSlot->setContentsMargins(0, 16, 0, 0);
    m_loadFailureFrame = framed(failureHolder, m_populated);
    m_loadFailureFrame->hide();
    // Hidden until a load fails. It can stand below a list that is still shown, but refresh()
    // never shows it together with the no-results panel.
    m_populatedColumn->insertWidget(m_populatedColumn->indexOf(m_noResults), m_loadFailureFrame, 1);
    m_faces->addWidget(m_populatedScroll);
}

QWidget *MeetingsView::detailColumn() const
{
    return m_detailStack;
}

QString MeetingsView::countText() const
{
    // isHidden() tells what setVisible() last asked for on the label itself. The answer therefore
    // holds before the window is on screen, when isVisible() would be false.
    return m_count->isHidden() ? QString() : m_count->text();
}

QString MeetingsView::startFailureText() const
{
    return m_failureText;
}

bool MeetingsView::isListShown() const
{
    return !m_list->isHidden();
}

bool MeetingsView::isStacked() const
{
    // The layout's direction is the only record of the arrangement, so refreshColumns() must set
    // it before anything asks here.
    return m_columnsLayout->direction() == QBoxLayout::TopToBottom;
}

QList<CalendarEvent> MeetingsView::upcomingEvents() const
{
    // Both conditions are needed: access may remain after the setting is switched off, and the
    // setting may be on while access is missing.
    if (!m_services.settings.meetingsCalendar() ||
        m_services.calendar.access() != CalendarAccess::fullAccess)
        return {};
    return UpcomingMeetingsStrip::visible(m_services.calendar.upcoming(),
                                          QDateTime::currentDateTime());
}

QWidget *MeetingsView::buildCalendarCard()
{
    AppSettings &settings = m_services.settings;
    const CalendarAccess access = m_services.calendar.access();
    // The answer counts only while the setting is on. Switching the calendar off elsewhere brings
    // back the card chosen from the settings, although the flag is still set.
    const bool answered = m_connectAnswered && settings.meetingsCalendar();
    const auto kind =
        answered ? CalendarConnectRow::afterConnect(access, upcomingEvents().size())
                 : CalendarConnectRow::kind(settings.meetingsCalendar(),
                                            settings.meetingsCalendarPromptDismissed(), access);
    // Null means that no card is due, and callers must expect it.
    if (!kind)
        return nullptr;
    const QPointer<MeetingsView> self(this);
    const auto connectCalendar = [self, &settings] {
        // This signals a change at once, and refresh() then replaces the very card whose button is
        // being clicked. That is why old cards are retired and not deleted on the spot.
        settings.setMeetingsCalendar(true);
        [](QPointer<MeetingsView> view) -> QCoro::Task<void> {
            if (!view)
                co_return;
            // Taken before the wait and checked after it, since the page or the calendar may be
            // gone by the time access is answered.
            QPointer<MeetingCalendar> calendar(&view->m_services.calendar);
            co_await calendar->requestAccess();
            // The card says what came of it, where the button was.
            if (view && calendar) {
                view->m_connectAnswered = true;
                view->refresh();
            }
        }(self);
    };
    // Whether the card reports a finished connection is fixed when the card is built, so the click
    // means what the card said. On such a card it only clears the answer; on the others it
    // switches the calendar off and remembers the refusal.
    const auto dismiss = [self, &settings,
                          connected = kind->kind == CalendarConnectRow::Kind::Case::connected] {
        if (connected) {
            if (self) {
                self->m_connectAnswered = false;
                self->refresh();
            }
            return;
        }
        settings.setMeetingsCalendar(false);
        settings.setMeetingsCalendarPromptDismissed(true);
    };
    return new CalendarConnectRow(*kind, connectCalendar, dismiss, m_services.openCalendarSettings);
}

void MeetingsView::refresh()
{
    // Nothing else is updated before the first load; the refresh that follows it fills everything
    // in.
    if (!m_model->isLoaded()) {
        m_faces->setCurrentWidget(m_blank);
        return;
    }
    const bool failed = m_model->lastLoadFailed();
    // A store that did not answer is no new user's empty page.
    if (m_model->meetings().isEmpty() && m_model->query().isEmpty() && !failed) {
        // The empty state is built anew on each refresh, and the old one stays in the stack until
        // the new one is current, so no other face shows in between. With a query typed, or after
        // a failed load, an empty list goes to the populated page instead.
        QWidget *old = m_empty;
        m_empty = new MeetingsEmptyState(
            {m_model->recordAction(), m_model->startFailure(),
             m_services.model.recorder.needsSpeechModel() && m_model->startFailure()
                 ? m_services.openModels
                 : std::function<void()>{},
             upcomingEvents(), m_model->recordEventAction(), buildCalendarCard(),
             m_storeTemporary});
        m_faces->addWidget(m_empty);
        m_faces->setCurrentWidget(m_empty);
        // Later: perhaps from inside its own record button's click.
        if (old) {
            // removeWidget() only takes the page out of the stack and does not delete it, so the
            // deletion has to be asked for separately.
            m_faces->removeWidget(old);
            old->deleteLater();
        }
        return;
    }
    m_faces->setCurrentWidget(m_populatedScroll);
    if (m_empty) {
        m_empty->deleteLater();
        // Cleared at once although the deletion comes later, so the next empty face does not try
        // to retire this one again.
        m_empty = nullptr;
    }
    m_list->setContent(m_model->meetings(), m_model->hitLines(), m_model->lineCounts(),
                       m_services.model.recorder.phase(), m_model->selectedID());
    m_notes->setNotes(m_model->noteMatches());
    m_notes->parentWidget()->setVisible(m_model->isSearching() &&
                                        !m_model->noteMatches().isEmpty());
    const bool listed = !m_model->meetings().isEmpty();
    m_columns->parentWidget()->setVisible(listed);
    // After a failed load an empty list says nothing about matches, so the failure notice takes
    // this panel's place.
    m_noResults->setVisible(!listed && !failed);
    m_loadFailureFrame->setVisible(failed);
    if (!listed) {
        const auto [title, message] =
            noResultsTexts(m_model->query(), !m_model->noteMatches().isEmpty());
        m_noResultsTitle->setText(title);
        m_noResultsMessage->setText(message);
    }
    // The cards must be rebuilt before the columns, because refreshColumns() decides from
    // m_calendarCard and m_upcoming whether their frames show. The detail comes after the columns,
    // as its fitting of the list needs the new direction.
    refreshHeader();
    refreshCalendarAndUpcoming();
    refreshColumns();
    refreshDetail();
    applyPreviewHit();
}

void MeetingsView::refreshHeader()
{
    const bool counted = m_model->isSearching() && !m_model->meetings().isEmpty();
    m_count->setVisible(counted);
    // The count is never lower than the number of rows listed: with 3 reported matches and 5
    // meetings in the list, 5 is shown.
    if (counted)
        m_count->setText(MeetingSearchResults::countText(
            std::max<qint64>(m_model->matchCount(), m_model->meetings().size())));
    refreshListToggle();
    m_record->setState(m_services.model.recorder.phase().kind ==
                           MeetingRecorder::Phase::Kind::recording,
                       m_model->recordAction());
}

void MeetingsView::refreshListToggle()
{
    // Without a selection the compact list fills the page and there is nothing to switch to, so
    // the button has no use there.
    const bool compact = m_compact && m_model->selectedID();
    m_listToggle->setVisible(compact || m_model->isLiveSelected());
    const bool listShown = compact ? showsCompactList() : m_model->showsListWhileLive();
    // The label names what the next click does, not the present state.
    const QString label = listShown ? tr("Ukryj listę spotkań") : tr("Pokaż listę spotkań");
    m_listToggle->setToolTip(label);
    m_listToggle->setAccessibleName(label);
}

bool MeetingsView::showsCompactList() const
{
    // With nothing selected the list shows whatever the flag says; otherwise the compact page
    // would hold only the hint.
    return m_compactShowsList || !m_model->selectedID();
}

void MeetingsView::showCompactList(bool shows)
{
    if (m_compactShowsList == shows)
        return;
    m_compactShowsList = shows;
    refreshColumns();
    refreshListToggle();
}

void MeetingsView::refreshCalendarAndUpcoming()
{
    // The old card and strip go later: the click of one of their buttons
    // may be what brought this about.
    PageLayout::retire(m_calendarSlot, m_calendarCard);
    m_calendarCard = buildCalendarCard();
    if (m_calendarCard)
        m_calendarSlot->addWidget(m_calendarCard);

    PageLayout::retire(m_upcomingSlot, m_upcoming);
    // Cleared because the new strip is built only when there are events, and refreshColumns()
    // tests this pointer.
    m_upcoming = nullptr;
    const QList<CalendarEvent> events = upcomingEvents();
    if (!events.isEmpty()) {
        m_upcoming = new UpcomingMeetingsStrip(events, QDateTime::currentDateTime(),
                                               m_model->recordEventAction());
        m_upcomingSlot->addWidget(m_upcoming);
    }

    // The start failure, at the column's right edge.
    while (QLayoutItem *item = m_failureSlot->takeAt(0)) {
        // takeAt() hands the layout item to the caller but leaves its widget alive, so the two are
        // disposed of separately.
        PageLayout::retire(nullptr, item->widget());
        delete item;
    }
    const std::optional<QString> failure = m_model->startFailure();
    m_failureText = failure.value_or(QString());
    // Hides the frame around m_failure, so its top margin of 8 goes as well when there is no
    // failure.
    m_failure->parentWidget()->setVisible(failure.has_value());
    if (failure) {
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addStretch(1);
        row->addWidget(new ToolStatusLine(*failure, InlineStatus::Tone::error, line));
        // The button appears only when a model is what is missing and there is something to open,
        // so its handler can call openModels without another check.
        if (m_services.model.recorder.needsSpeechModel() && m_services.openModels) {
            auto *open = new GlassButton(
                tr("Otwórz Modele"),
                GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), line);
            open->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            connect(open, &QAbstractButton::clicked, this, [this] { m_services.openModels(); });
            row->addWidget(open);
        }
        m_failureSlot->addWidget(line);
    }
}

void MeetingsView::refreshColumns()
{
    const bool stacked = stacks(m_columns->width());
    // The height comes from the viewport, which nothing below changes. The columns' own height
    // shifts with the margins set here, and measuring it could turn the choice back again.
    const bool compact = compacts(m_columns->width(), m_populatedScroll->viewport()->height());
    if (compact != m_compact) {
        // Stored before the toggle is refreshed, since its visibility and label are read from this
        // flag.
        m_compact = compact;
        refreshListToggle();
        if (m_pane)
            m_pane->setCompact(compact);
        m_headerSpacing->changeSize(0, compact ? 6 : 14, QSizePolicy::Minimum, QSizePolicy::Fixed);
        // A layout does not notice changeSize() on a spacer, so it has to be told to measure
        // again.
        m_populatedColumn->invalidate();
    }
    m_columnsLayout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // A short page gives the detail's lines what it can.
    m_columnsLayout->setContentsMargins(0, m_compact ? 4 : 16, 0, m_compact ? 8 : 22);
    // The compact page shows either the list or the detail, never both. Otherwise the detail
    // always shows, and the list is missing only beside a live meeting while the model's flag is
    // off.
    const bool shown = m_compact ? showsCompactList()
                                 : !m_model->isLiveSelected() || m_model->showsListWhileLive();
    m_list->setVisible(shown);
    m_detailStack->setVisible(!m_compact || !shown);
    // The detail that takes a short page folds the calendar's cards away.
    m_calendarSlot->parentWidget()->parentWidget()->setVisible(m_calendarCard &&
                                                               (!m_compact || shown));
    m_upcomingSlot->parentWidget()->parentWidget()->setVisible(m_upcoming && (!m_compact || shown));
    if (stacked) {
        // setFixedWidth() set both limits, so both have to be lifted before the list can take the
        // full width.
        m_list->setMinimumWidth(0);
        m_list->setMaximumWidth(QWIDGETSIZE_MAX);
        // Needs the direction set above, because it returns early unless isStacked() is true.
        fitStackedList();
        m_columnsLayout->setAlignment(m_list, Qt::Alignment());
    } else {
        // Lifts the fixed height that fitStackedList() left behind, which would otherwise keep the
        // list short beside the detail.
        m_list->setMinimumHeight(0);
        m_list->setMaximumHeight(QWIDGETSIZE_MAX);
        m_list->setFixedWidth(listWidth);
        // Drops the top alignment the list was added with, so that it fills the whole height of
        // the column.
        m_columnsLayout->setAlignment(m_list, Qt::Alignment());
    }
}

void MeetingsView::fitStackedList()
{
    if (!isStacked())
        return;
    // The detail keeps its least room; the list takes what is left in the
    // page's view, down to about one row, and scrolls. Only when even that
    // does not fit does the page scroll.
    const int overflow =
        std::max(0, m_populated->height() - m_populatedScroll->viewport()->height());
    // Only the part in view counts. With a page of 900 in a viewport of 700, 200 lies out of
    // sight, so columns 640 high offer 440. Without this the list would keep the height that made
    // the page scroll.
    const QSize area(m_columns->width(), m_columns->height() - overflow);
    const int oneRow = MeetingListView::collapsedHeight({});
    // In the compact page the margins are 4 and 8, so an area of 500 leaves 488: rows needing 300
    // get 300, and rows needing 900 get 488 and scroll. The upper limit is raised to at least
    // oneRow, because std::clamp requires it not to lie below the lower one.
    const QMargins margins = m_columnsLayout->contentsMargins();
    // In the compact page the list takes the detail's room too.
    const int height =
        m_compact ? std::clamp(area.height() - margins.top() - margins.bottom(), oneRow,
                               std::max(oneRow, stackedListHeight(m_model->meetings(),
                                                                  m_model->lineCounts(),
                                                                  m_model->meetings().size())))
                  : PageLayout::listHeightOverDetail(
                        area, *m_columnsLayout,
                        m_pane && m_pane->isVisibleTo(m_detailStack) ? *m_pane : *m_detailHint,
                        oneRow, stackedListHeight(m_model->meetings(), m_model->lineCounts()));
    // This also runs from layout requests, so an unchanged height is left alone and does not start
    // another round.
    if (m_list->minimumHeight() != height || m_list->maximumHeight() != height)
        m_list->setFixedHeight(height);
}

void MeetingsView::showDetail(QWidget *shown)
{
    // Expects the hint or the pane; any other widget would hide both.
    m_detailHint->setVisible(shown == m_detailHint);
    if (m_pane)
        m_pane->setVisible(shown == m_pane);
}

void MeetingsView::fitPage()
{
    const QWidget *viewport = m_populatedScroll->viewport();
    const QLayout *layout = m_populated->layout();
    const int width = viewport->width();
    // Wrapped texts need more height the narrower they are, so the least height is asked for at
    // the viewport's width. The plain minimum serves only when no item in the layout depends on
    // width.
    const int least = layout->hasHeightForWidth() ? layout->totalMinimumHeightForWidth(width)
                                                  : layout->totalMinimumSize().height();
    // The page fills the viewport and outgrows it only when it must: for a viewport of 700, a
    // least height of 620 gives 700, while 820 gives 820 and 120 to scroll.
    const QSize size(width, std::max(viewport->height(), least));
    if (m_populated->size() != size)
        m_populated->resize(size);
}

void MeetingsView::refreshDetail()
{
    const std::optional<QUuid> selected = m_model->selectedID();
    if (!selected || !m_pane) {
        showDetail(m_detailHint);
        // The hint and the pane need different room, so the list is fitted again after each switch
        // between them.
        fitStackedList();
        return;
    }
    showDetail(m_pane);
    MeetingDetailInputs inputs;
    inputs.meetingID = *selected;
    // Changes with the list, so the pane can notice a reload even when the same meeting stays
    // selected.
    inputs.reloadToken = m_model->listVersion();
    inputs.tab = m_model->tab();
    inputs.jump = m_model->jump();
    inputs.startsEditingTitle = m_services.previewTitleEdit;
    m_pane->setInputs(inputs);
    // Comes after the inputs, because the room the pane needs depends on what it shows.
    fitStackedList();
}

void MeetingsView::applyPreviewHit()
{
    if (!m_services.previewHit || m_previewHitDone || m_model->jump())
        return;
    // Set before the hit is opened, since the model's signals may lead back here. It also makes
    // this a single attempt: an empty list or a first meeting without hit lines is not tried again
    // later.
    m_previewHitDone = true;
    if (m_model->meetings().isEmpty())
        return;
    const QUuid first = m_model->meetings().first().id;
    const QList<MeetingSearchHitLine> lines = m_model->hitLines().value(first);
    if (!lines.isEmpty())
        m_model->openHit(lines.first(), first);
}

void MeetingsView::askToDelete(QUuid id)
{
    confirmDestructive(this, tr("Usunąć spotkanie?"),
                       tr("Transkrypt, notatki i nagranie znikną z tego komputera."), tr("Usuń"),
                       [model = QPointer<MeetingsPageModel>(m_model), id] {
                           // The model belongs to the page and may be gone when the question is
                           // answered, so it is held weakly and the answer then does nothing.
                           if (model)
                               model->deleteMeeting(id);
                       });
}

void MeetingsView::askToDeleteAudio(QUuid id)
{
    confirmDestructive(this, tr("Usunąć nagranie?"),
                       tr("Pliki audio znikną z tego komputera. Transkrypt i notatki zostaną, ale "
                          "spotkania nie da się już odsłuchać."),
                       tr("Usuń nagranie"), [model = QPointer<MeetingsPageModel>(m_model), id] {
                           // As with deleting the whole meeting, the model may no longer exist by
                           // the time of the answer.
                           if (model)
                               model->deleteAudio(id);
                       });
}

bool MeetingsView::eventFilter(QObject *watched, QEvent *event)
{
    // The columns switch on their own measured width.
    if (watched == m_columns && event->type() == QEvent::Resize)
        refreshColumns();
    else if (watched == m_detailStack && event->type() == QEvent::LayoutRequest)
        fitStackedList();
    else if (watched == m_populatedScroll->viewport() && event->type() == QEvent::Resize) {
        // The page is resized first, so the columns can have their new width when they are
        // measured. The second call is still needed: a change of height alone leaves that width as
        // it was but can switch the compact page on or off.
        fitPage();
        refreshColumns();
    } else if (watched == m_populated && event->type() == QEvent::LayoutRequest)
        fitPage();
    // The events are only observed; each goes on to its widget as usual.
    return QWidget::eventFilter(watched, event);
}
