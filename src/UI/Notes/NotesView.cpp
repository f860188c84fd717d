/*
 * Runs the notes page: an empty-state panel, or a searchable list beside the selected note's
 * editor, with a status line above them for imports and failed deletions. The rows, the query and
 * the selection are kept here; reload reads rows asynchronously, and render pushes the whole state
 * into the widgets. Ticker changes, a new query, and creating or deleting a note lead to a reload,
 * while a picked row or a change in the import queue just renders. Each load carries a generation
 * number, and only the newest may write its result. Work that waits holds a guarded pointer, as
 * the page may be destroyed meanwhile.
 */
#include "UI/Notes/NotesView.h"

#include "App/Settings/AppSettings.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Meetings/Search/SearchQuery.h"
#include "Notes/NoteActions.h"
#include "Notes/NoteListSelection.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/Files/TranscribeFileView.h"
#include "UI/Main/LoadFailureNotice.h"
#include "UI/Main/MainColumn.h"
#include "UI/Main/PageLayout.h"
#include "UI/Main/Tools/ToolNoticePanel.h"
#include "UI/Main/Tools/ToolSearchField.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Notes/NoteDetailView.h"
#include "UI/Notes/NoteListView.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

GlassPanel *centredPanel(double padding, double spacing, QWidget *parent)
{
    auto *panel = new GlassPanel({padding, 28, std::nullopt, Qt::AlignHCenter, spacing}, parent);
    panel->setMaximumWidth(440);
    return panel;
}

GlassLabel *centredText(const QString &text, QWidget *parent)
{
    auto *label =
        new GlassLabel(text, GlassFont::ui(14, QFont::Normal), GlassColor::textSecondary, parent);
    label->setWrapping();
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// The empty page's panel from the page's top, where the listed page's
// header and the other pages' first rows stand: a third of the way down,
// it started far under any banner, unlike every other page.
QWidget *topPanel(GlassPanel *panel, QWidget *parent)
{
    auto *place = new QWidget(parent);
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 14, 0, 24);
    column->setSpacing(0);
    column->addWidget(panel, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return place;
}

// A panel about a third of the way down a centred column.
QWidget *placedPanel(GlassPanel *panel, QWidget *parent)
{
    auto *place = new QWidget(parent);
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(24);
    // One part above to two below: of 300 spare points, 100 go above the panel and 200 under it.
    column->addStretch(1);
    column->addWidget(panel, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return place;
}

} // namespace

NotesView::NotesView(NotesServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_empty = buildEmptyState();
    m_columns = buildColumns();
    layout->addWidget(m_empty);
    layout->addWidget(m_columns);
    // Both pages stay hidden until the first load ends, so a library with notes does not flash the
    // empty page on opening.
    m_empty->hide();
    m_columns->hide();

    connect(&m_services.notesTicker, &StatsTicker::versionChanged, this, &NotesView::reload);
    connect(&m_services.imports, &FileTranscriptionQueue::itemsChanged, this, &NotesView::render);
    connect(&m_services.imports, &FileTranscriptionQueue::rejectedNamesChanged, this,
            &NotesView::render);
    if (m_services.watchPendingNote)
        m_services.watchPendingNote(this, [this] { takePendingNote(); });
    // Comes last, because what a load renders touches widgets from both pages built above.
    reload();
}

NotesView::~NotesView()
{
    // The detail goes first: it stores its draft while the page still exists,
    // which may reload the page at once; a page going renders nothing more.
    m_closing = true;
    // The field is null before the destructor runs, so anything the detail calls back into finds
    // no half-destroyed view there.
    delete std::exchange(m_detail, nullptr);
}

QWidget *NotesView::buildEmptyState()
{
    // Made without a parent; adding it to the layout in topPanel gives it to the widget there,
    // which then owns it.
    auto *panel = centredPanel(32, 12, nullptr);
    auto *badge = new GlassIconBadge(QStringLiteral("note.text"), 52, GlassColor::accent, panel);
    panel->addRow(badge);
    panel->rows()->addSpacing(4);
    // Read once: the page is built a single time, so its wording is settled at construction.
    const bool temporary = m_services.storeTemporary;
    auto *title = new GlassLabel(
        temporary ? tr("Biblioteka nie została otwarta") : tr("Tu pojawią się Twoje notatki."),
        GlassFont::display(17, QFont::DemiBold), GlassColor::textPrimary, panel);
    title->setAlignment(Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("emptyTitle"));
    panel->addRow(title);
    GlassLabel *text =
        centredText(temporary ? tr("Notatki z tej sesji pokażą się tutaj, ale nie zostaną "
                                   "zachowane po zamknięciu aplikacji.")
                              : tr("Napisz notatkę albo naciśnij %1 w dowolnej aplikacji i "
                                   "powiedz, co chcesz zapamiętać.")
                                    .arg(m_services.noteChord),
                    panel);
    text->setObjectName(QStringLiteral("emptyText"));
    panel->addRow(text);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->addWidget(newNoteButton(panel));
    buttons->addWidget(importButton(panel));
    panel->addRow(buttons);
    auto *place = topPanel(panel, this);
    return new MainColumnFrame(place, this);
}

GlassButton *NotesView::newNoteButton(QWidget *parent)
{
    auto *button =
        new GlassButton(tr("Nowa notatka"), QStringLiteral("square.and.pencil"),
                        GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::accent), parent);
    connect(button, &QAbstractButton::clicked, this, &NotesView::createNote);
    return button;
}

GlassButton *NotesView::importButton(QWidget *parent)
{
    auto *button =
        new GlassButton(tr("Importuj nagranie"), QStringLiteral("square.and.arrow.down"),
                        GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), parent);
    button->setToolTip(
        tr("Nagranie albo głosówka z komunikatora stanie się notatką z transkryptem"));
    connect(button, &QAbstractButton::clicked, this, &NotesView::chooseFiles);
    return button;
}

// Stacks the header, the status row, the failure notice, the two-column area and the no-results
// panel; render and renderStatus decide which of those under the header show. The search field,
// list and slot made here are used without null checks elsewhere, so this must run before the
// first render.
QWidget *NotesView::buildColumns()
{
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 14, 0, 22);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_search = new ToolSearchField(tr("Szukaj w notatkach"), content);
    m_search->setMaximumWidth(360);
    header->addWidget(m_search, 1, Qt::AlignTop);
    header->addStretch(0);
    header->addSpacing(10);
    header->addWidget(importButton(content), 0, Qt::AlignTop);
    header->addWidget(newNoteButton(content), 0, Qt::AlignTop);
    column->addLayout(header);
    connect(m_search, &ToolSearchField::textChanged, this, &NotesView::setQuery);

    m_statusRow = new QWidget(content);
    auto *status = new QHBoxLayout(m_statusRow);
    status->setContentsMargins(0, 8, 0, 0);
    status->setSpacing(8);
    m_status = new ToolStatusLine(QString(), InlineStatus::Tone::neutral, m_statusRow);
    m_hideStatus = new GlassButton(
        tr("Ukryj"), GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), m_statusRow);
    connect(m_hideStatus, &QAbstractButton::clicked, this, [this] {
        // Both stored messages go together with the finished imports; otherwise renderStatus would
        // bring up the next one in line.
        m_deleteError.reset();
        m_sampleStatus.reset();
        m_services.imports.clearFinished();
        render();
    });
    status->addWidget(m_status, 0, Qt::AlignTop);
    status->addWidget(m_hideStatus, 0, Qt::AlignTop);
    status->addStretch(1);
    m_statusRow->hide();
    column->addWidget(m_statusRow);

    m_columnsArea = new QWidget(content);
    m_columnsLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_columnsArea);
    m_columnsLayout->setContentsMargins(0, 16, 0, 0);
    m_columnsLayout->setSpacing(16);
    m_list = new NoteListView(m_columnsArea);
    m_detailSlot = new QWidget(m_columnsArea);
    auto *detail = new QVBoxLayout(m_detailSlot);
    detail->setContentsMargins(0, 0, 0, 0);
    m_noSelection = new GlassPanel({22, 28, std::nullopt, Qt::AlignHCenter, 14}, m_detailSlot);
    m_noSelection->rows()->addStretch(1);
    m_noSelection->addRow(new GlassLabel(tr("Wybierz notatkę z listy."),
                                         GlassFont::ui(14, QFont::Normal),
                                         GlassColor::textSecondary, m_noSelection));
    m_noSelection->rows()->addStretch(1);
    detail->addWidget(m_noSelection);
    m_columnsLayout->addWidget(m_list);
    m_columnsLayout->addWidget(m_detailSlot, 1);
    column->addWidget(m_columnsArea, 1);
    // What the detail needs changes with its rows (an error, the player).
    m_columnsArea->installEventFilter(this);
    m_detailSlot->installEventFilter(this);
    connect(m_list, &NoteListView::selectionRequested, this, [this](QUuid id) { select(id); });

    auto *panel = centredPanel(32, 12, nullptr);
    panel->addRow(
        new GlassSymbolView(QStringLiteral("magnifyingglass"), 36, GlassColor::icon, panel));
    panel->rows()->addSpacing(4);
    auto *title = new GlassLabel(tr("Brak wyników"), GlassFont::display(17, QFont::DemiBold),
                                 GlassColor::textPrimary, panel);
    title->setAlignment(Qt::AlignHCenter);
    panel->addRow(title);
    m_noResultsText = centredText(QString(), panel);
    panel->addRow(m_noResultsText);
    m_noResults = placedPanel(panel, content);
    m_noResults->hide();
    column->addWidget(m_noResults, 1);
    // Above the rows a later load keeps, alone under the header otherwise.
    m_failure = new QWidget(content);
    auto *failure = new QVBoxLayout(m_failure);
    failure->setContentsMargins(0, 16, 0, 0);
    failure->addWidget(LoadFailureNotice::make(
        tr("Nie udało się wczytać notatek."), [this] { reload(); }, m_services.openDataFolder));
    m_failure->hide();
    column->insertWidget(column->indexOf(m_columnsArea), m_failure);
    // A stretch of 0 gives way to the area and the no-results panel, which have 1. With both
    // hidden it takes the spare room and keeps the failure notice at the top.
    column->addStretch(0);
    // resizeEvent calls arrange only when the arrangement changes, so the side-by-side sizes have
    // to be set once here.
    arrange(false);
    return new MainColumnFrame(content, this);
}

// Chooses the page from the last load's outcome. Finding nothing for a query keeps the columns,
// where the no-results panel is. Running imports keep them too, as the status line that reports
// them sits inside the columns.
NotesView::State NotesView::state() const
{
    if (!m_loaded)
        return State::blank;
    // A store that did not answer is no new user's empty page.
    if (m_notes.isEmpty() && m_query.isEmpty() && !m_services.imports.isProcessing() &&
        !m_loadFailed)
        return State::empty;
    return State::columns;
}

void NotesView::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    // Stored before the field is touched: if setText reports the change back here, the check above
    // finds equal text and no second load starts.
    m_query = query;
    if (m_search->text() != query)
        m_search->setText(query);
    reload();
}

void NotesView::select(std::optional<QUuid> id)
{
    // Nothing is read again; the rows stay as they are, and render swaps the detail if the id
    // differs.
    m_selection = id;
    render();
}

void NotesView::reload()
{
    // Storing the detail's draft during destruction can lead here, and no load may start on a
    // closing page.
    if (m_closing)
        return;
    // The number goes up before the load starts, which outdates any load still waiting. Dropping
    // the task does not cancel it: the coroutine runs on by itself.
    auto loading = load(++m_generation, m_query);
    Q_UNUSED(loading);
}

// Reads the rows for one query and puts them on the page. Both parameters are copies, as they must
// last across the waits. If load 5 for "a" answers after load 6 for "ab" has started, 5 no longer
// equals m_generation and its rows are dropped.
QCoro::Task<> NotesView::load(quint64 generation, QString query)
{
    const QPointer<NotesView> guard(this);
    // Until the list is rendered, not just read.
    const PendingReads::Token reading = m_reads->begin();
    // Held as a reference of its own, so the reads that follow a wait do not go through the page,
    // which may be gone by then.
    Database &database = m_services.database;
    // The selection at the start only decides which extra note to fetch; the one to keep is read
    // afresh once the rows are in.
    const std::optional<QUuid> selected = m_selection;
    QList<NoteRecord> fetched;
    std::optional<NoteRecord> extra;
    try {
        std::optional<QList<NoteHit>> hits;
        const std::optional<QStringList> terms = SearchQuery::terms(query);
        // The index is asked only when the query yields terms and the index is ready. In the other
        // cases hits stays unset and the database runs the query itself, so search works before
        // the index does.
        if (terms && !terms->isEmpty() && m_services.index && m_services.index->isReady()) {
            auto asking = m_services.index->noteHits(*terms, true, fetchLimit);
            hits = co_await asking;
            if (!guard)
                co_return;
        }
        // An answer without hits differs from no answer: the first leaves the rows empty and skips
        // the database, the second falls back to the database's search.
        if (hits) {
            QList<QUuid> ids;
            for (const NoteHit &hit : std::as_const(*hits))
                ids.append(hit.noteID);
            if (!ids.isEmpty()) {
                auto reading = FutureResult::await(database.notes(ids));
                fetched = co_await reading;
            }
        } else {
            auto reading = FutureResult::await(database.notes(query, fetchLimit));
            fetched = co_await reading;
        }
        const bool listed = selected && std::any_of(fetched.cbegin(), fetched.cend(),
                                                    [&selected](const NoteRecord &row) {
                                                        return row.id == *selected;
                                                    });
        // Without a search, a selected note missing from the rows may merely lie past fetchLimit,
        // so it is fetched by id. Under a search it is missing because it was not among the hits,
        // and adding it would show a false match.
        if (selected && query.trimmed().isEmpty() && !listed) {
            auto reading = FutureResult::await(database.note(*selected));
            extra = co_await reading;
        }
    } catch (...) {
        const QString reason = errorLogText(std::current_exception());
        qCCritical(Log::data(), "Notes fetch failed: %s", qUtf8Printable(reason));
        // The failure of an outdated load is logged but does not reach the page.
        if (!guard || generation != m_generation)
            co_return;
        // The page counts as loaded even now, or it would stay blank. m_notes is left alone, so
        // earlier rows remain under the notice.
        m_loaded = true;
        m_loadFailed = true;
        ++m_loads;
        render();
        takePendingNote();
        co_return;
    }
    // A newer load owns the page.
    if (!guard || generation != m_generation)
        co_return;
    m_notes = NoteListSelection::rows(std::move(fetched), extra);
    m_loadFailed = false;
    // The editor shows what the list shows: a note the search hides gives
    // way to the first one it lists. A load that lands while the selected
    // note is being deleted leaves the selection to the deletion, which
    // moves it to the neighbour.
    const bool deletingSelected = m_selection && m_selection == m_deletingSelected;
    if (!deletingSelected)
        m_selection = NoteListSelection::selection(m_selection, m_notes);
    m_loaded = true;
    // Counts loads that reached the page, failed ones included; an outdated load is not counted.
    ++m_loads;
    render();
    takePendingNote();
}

// Opens a note that was asked for from outside the page. Before the first load ends the request is
// left pending, and the end of that load asks again.
void NotesView::takePendingNote()
{
    if (!m_loaded || !m_services.pendingNote)
        return;
    const std::optional<QUuid> pending = m_services.pendingNote();
    if (!pending)
        return;
    // Cleared before acting: the reload below ends in this method again, and a note still pending
    // but not listed would start one load after another.
    if (m_services.clearPendingNote)
        m_services.clearPendingNote();
    const bool listed =
        std::any_of(m_notes.cbegin(), m_notes.cend(),
                    [&pending](const NoteRecord &row) { return row.id == *pending; });
    // Set before the reload, which copies the selection as it starts and needs it to fetch this
    // note.
    m_selection = pending;
    if (!listed) {
        // An unfiltered load fetches it by id when it lies beyond the newest.
        m_query.clear();
        // The query is already empty, so a change reported by the field ends at setQuery's check.
        m_search->setText(QString());
        reload();
    }
    // The detail is built from the id alone, so it opens now, without waiting for its row.
    render();
}

void NotesView::createNote()
{
    NoteRecord note;
    // The id is made here rather than by the database, so create knows what to select as soon as
    // the write is done.
    note.id = QUuid::createUuid();
    note.createdAt = QDateTime::currentDateTimeUtc();
    note.updatedAt = note.createdAt;
    auto creating = create(note);
    Q_UNUSED(creating);
}

// Stores the note first and touches the page only after that succeeded; on a failure the query and
// the selection stay as they were.
QCoro::Task<> NotesView::create(NoteRecord note)
{
    const QPointer<NotesView> guard(this);
    try {
        auto creating = FutureResult::await(m_services.database.createNote(note));
        co_await creating;
    } catch (...) {
        qCCritical(Log::data(), "Creating a note failed: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
        co_return;
    }
    if (!guard)
        co_return;
    // A search left on could leave the new note out of the rows, and the load would then move the
    // selection to another note.
    m_query.clear();
    m_search->setText(QString());
    m_selection = note.id;
    // Tells renderDetail to put the cursor in the editor once, when this note's detail is up.
    m_created = note.id;
    reload();
}

void NotesView::chooseFiles()
{
    auto choosing = choose();
    Q_UNUSED(choosing);
}

QCoro::Task<> NotesView::choose()
{
    if (!m_services.chooseFiles)
        co_return;
    const QPointer<NotesView> guard(this);
    // Taken before the wait, while the page's own services are still there to read.
    FileTranscriptionQueue *imports = &m_services.imports;
    auto asking = m_services.chooseFiles(this);
    const QStringList files = co_await asking;
    // The queue outlives the page; the files go to it even when the page left.
    if (!files.isEmpty())
        imports->add(files);
    Q_UNUSED(guard);
}

QString NotesView::deleteMessage(const NoteRecord &note)
{
    return note.audioFileName ? tr("Notatka i jej nagranie znikną z tego komputera.")
                              : tr("Notatka zniknie z tego komputera.");
}

void NotesView::confirmDelete(const NoteRecord &note)
{
    // One question at a time: an earlier one is turned down before the next takes its place.
    if (m_alert)
        m_alert->reject();
    // Over the window, which it blocks while it asks.
    const QPointer<NotesView> page(this);
    m_alert = confirmDestructive(window(), tr("Usunąć notatkę?"), deleteMessage(note), tr("Usuń"),
                                 [page, note] {
                                     // The alert belongs to the window, not to the page, so the
                                     // page may be gone when the answer comes. The note is held by
                                     // value for the same reason.
                                     if (page)
                                         page->deleteNote(note);
                                 });
}

void NotesView::deleteNote(const NoteRecord &note)
{
    // Worked out now, while the note still has its place in the rows; after the deletion a reload
    // may have removed it.
    const std::optional<QUuid> neighbour = NoteListSelection::neighbour(m_notes, note.id);
    // Marked before the task starts, since a reload caused by the deletion itself can land before
    // the task goes on.
    if (m_selection == note.id)
        m_deletingSelected = note.id;
    auto deleting = deleteTask(this, &m_services.actions, note.id, neighbour);
    Q_UNUSED(deleting);
}

// Works through its arguments alone, so a deletion already begun is carried through when the page
// closes. The page is touched only after the check that follows the wait.
QCoro::Task<> NotesView::deleteTask(QPointer<NotesView> view, NoteActions *actions, QUuid id,
                                    std::optional<QUuid> neighbour)
{
    auto deleting = actions->deleteNote(id);
    // No text means success. The result is stored as it is, so a deletion that works also clears
    // the error of an earlier one.
    const std::optional<QString> failure = co_await deleting;
    if (!view)
        co_return;
    // A failed deletion is said, not left to a note that silently stays.
    view->m_deleteError = failure;
    // Compared by id, because a second deletion may have set its own mark during the wait.
    if (view->m_deletingSelected == id)
        view->m_deletingSelected.reset();
    // The selection moves only if the note is really gone and is still the selected one; a row
    // picked during the wait is kept.
    if (!failure && view->m_selection == id)
        view->m_selection = neighbour;
    view->reload();
}

// Picks one message out of the whole queue: running work first, then the first failure, then the
// first rejected file. With a.m4a done and b.m4a and c.m4a failed, it names b.m4a alone.
std::optional<InlineStatus>
NotesView::importStatus(const QList<FileTranscriptionQueue::Item> &items,
                        const QStringList &rejected, bool processing)
{
    using Kind = FileTranscriptionQueue::Status::Kind;
    if (processing) {
        // Counts what is still to finish: of four items, one done and one failed, it says 2.
        const auto open = std::count_if(items.cbegin(), items.cend(), [](const auto &item) {
            return item.status.kind != Kind::done && item.status.kind != Kind::failed;
        });
        return InlineStatus{tr("Przepisuję nagrania: %1").arg(open), InlineStatus::Tone::neutral};
    }
    for (const FileTranscriptionQueue::Item &item : items) {
        if (item.status.kind == Kind::failed) {
            return InlineStatus{tr("Nie udało się przepisać: %1. Jeśli nagranie się otworzyło, "
                                   "jest na liście z przyciskiem „Spróbuj ponownie”.")
                                    .arg(QFileInfo(item.url).fileName()),
                                InlineStatus::Tone::error};
        }
    }
    if (!rejected.isEmpty()) {
        return InlineStatus{tr("Ten plik nie jest nagraniem: %1").arg(rejected.first()),
                            InlineStatus::Tone::error};
    }
    return std::nullopt;
}

// Brings every part of the page in line with the fields, whatever changed, so callers set their
// fields first and then call this once.
void NotesView::render()
{
    if (m_closing)
        return;
    const State current = state();
    m_empty->setVisible(current == State::empty);
    m_columns->setVisible(current == State::columns);
    renderStatus();
    const bool hasRows = !m_notes.isEmpty();
    m_columnsArea->setVisible(hasRows);
    // After a failed load without rows the notice stands alone: nothing is known about matches, so
    // "no results" would be untrue.
    m_noResults->setVisible(!hasRows && !m_loadFailed);
    m_failure->setVisible(m_loadFailed);
    m_noResultsText->setText(tr("Nic nie pasuje do „%1”.").arg(m_query));
    m_list->setNotes(m_notes);
    m_list->setSelection(m_selection);
    renderDetail();
    update();
}

// Shows one message at a time: a deletion error hides the sample status, and either of them hides
// the state of the imports.
void NotesView::renderStatus()
{
    FileTranscriptionQueue &imports = m_services.imports;
    std::optional<InlineStatus> status;
    if (m_deleteError)
        status = InlineStatus{*m_deleteError, InlineStatus::Tone::error};
    else if (m_sampleStatus)
        status = m_sampleStatus;
    else
        status = importStatus(imports.items(), imports.rejectedNames(), imports.isProcessing());
    m_statusRow->setVisible(status.has_value());
    if (status)
        m_status->setStatus(status->text, status->tone);
    // While imports run, their line would come straight back after hiding, so the button is
    // offered then only for a deletion error.
    m_hideStatus->setVisible(!imports.isProcessing() || m_deleteError);
}

// Keeps at most one detail, for the selected note. It is replaced when the id changes and kept
// when only the rows or the ticker do.
void NotesView::renderDetail()
{
    if (m_closing)
        return;
    if (m_detail && (!m_selection || m_detail->noteID() != *m_selection)) {
        // Leaving a note may finish its task at once and reload this page,
        // which renders the detail again: the page lets go of it first and
        // then lays out what that render left.
        delete std::exchange(m_detail, nullptr);
        // This second pass starts from what the deletion left: no detail, or one that a nested
        // render has already made.
        renderDetail();
        return;
    }
    const int token = m_services.notesTicker.version();
    if (m_selection && !m_detail) {
        const QPointer<NotesView> page(this);
        m_detail =
            new NoteDetailView(*m_selection, token,
                               {m_services.database, m_services.actions, m_services.dictation,
                                m_services.watchPhase, m_services.aiModes, m_services.audioPath,
                                [page](const NoteRecord &saved) {
                                    if (!page)
                                        return;
                                    // In place: no reload, no new order.
                                    for (NoteRecord &row : page->m_notes) {
                                        if (row.id == saved.id)
                                            row = saved;
                                    }
                                    // Goes to the list alone and leaves the detail that reports
                                    // the save as it is.
                                    page->m_list->setNotes(page->m_notes);
                                },
                                [page](const NoteRecord &note) {
                                    if (page)
                                        page->confirmDelete(note);
                                },
                                m_services.sleep},
                               m_detailSlot);
        m_detailSlot->layout()->addWidget(m_detail);
    } else if (m_detail) {
        // The same note keeps its view; the ticker's new version tells it that the data may have
        // changed.
        m_detail->setReloadToken(token);
    }
    if (m_detail && m_created == m_detail->noteID()) {
        // Forgotten at once, so later renders of the same note do not pull the focus back to the
        // editor.
        m_created.reset();
        m_detail->focusEditorWhenShown();
    }
    m_noSelection->setVisible(!m_detail);
}

// Switches between the list beside the detail and the list above it. Each branch first releases
// the limits the other one has set on the list, since a fixed width or height pins both its
// minimum and its maximum.
void NotesView::arrange(bool stacked)
{
    // Set first, because fitStackedList does nothing unless the page is marked as stacked.
    m_stacked = stacked;
    m_columnsLayout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (stacked) {
        m_list->setMinimumWidth(0);
        m_list->setMaximumWidth(QWIDGETSIZE_MAX);
        // A starting height; fitStackedList, called below, replaces it with the one that suits the
        // detail.
        m_list->setFixedHeight(stackedListMaximum);
        m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        fitStackedList();
    } else {
        m_list->setMinimumHeight(0);
        m_list->setMaximumHeight(QWIDGETSIZE_MAX);
        m_list->setFixedWidth(300);
        m_list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void NotesView::fitStackedList()
{
    if (!m_stacked)
        return;
    // The detail keeps all it needs at this width (its wrapped lines and an
    // editor of a few lines); the list takes the rest.
    const int height = NoteListView::wholeRowsHeight(
        PageLayout::listHeightOverDetail(m_columnsArea->size(), *m_columnsLayout, *m_detailSlot,
                                         stackedListMinimum, stackedListMaximum));
    // Set only on a change, since a new height lays the area out again and can lead back here. The
    // minimum is compared too: a list may happen to have the right height without being fixed to
    // it.
    if (height != m_list->height() || m_list->minimumHeight() != height)
        m_list->setFixedHeight(height);
}

bool NotesView::eventFilter(QObject *watched, QEvent *event)
{
    // Two things change the split: the room for both parts, and the detail's own needs, which its
    // slot learns of through a layout request. The events are only watched and go on to their
    // widgets.
    if ((watched == m_columnsArea && event->type() == QEvent::Resize) ||
        (watched == m_detailSlot && event->type() == QEvent::LayoutRequest))
        fitStackedList();
    return QWidget::eventFilter(watched, event);
}

void NotesView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The columns take the content column's width: the page's, less its sides.
    const int column =
        std::min(width() - 2 * MainColumnFrame::sidePadding, MainColumnFrame::maximumColumnWidth);
    // A width that leaves no column, as a page not yet laid out may have, counts as side by side.
    const bool stacked = column > 0 && column < stackedBelow;
    // Acts only when the width crosses the limit; within the stacked arrangement the area's own
    // resizes refit the list.
    if (stacked != m_stacked)
        arrange(stacked);
}

void NotesView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Results already seen do not greet the user on the next visit. While work is running the
    // queue is left whole, so its progress is still there.
    if (!m_services.imports.isProcessing())
        m_services.imports.clearFinished();
}

void NotesView::showDropTarget(bool targeted)
{
    m_dropTargeted = targeted;
    update();
}

// Puts a given status in the line; it stays until it is replaced or hidden, and a deletion error
// still goes before it.
void NotesView::showSample(const std::optional<InlineStatus> &status)
{
    m_sampleStatus = status;
    render();
}

void NotesView::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag without files or links is not accepted, so it neither lights the page nor ends in a
    // drop here.
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    showDropTarget(true);
}

void NotesView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    showDropTarget(false);
}

void NotesView::dropEvent(QDropEvent *event)
{
    // A drop ends the drag without a leave event, so the highlight has to be put out here as well.
    showDropTarget(false);
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // Files are taken whichever page shows, though only the empty one lights up.
    if (!urls.isEmpty())
        m_services.imports.add(TranscribeDropZone::paths(urls));
}

void NotesView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // The highlight belongs to the empty state only.
    if (!m_dropTargeted || state() != State::empty)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The 2-point pen is centred on this path, so the line covers 12 to 14 points in from the
    // page's edge.
    outline.addRoundedRect(QRectF(rect()).adjusted(13, 13, -13, -13), 28, 28);
    painter.setPen(QPen(withOpacity(GlassColor::accent, 0.8), 2));
    painter.drawPath(outline);
}
