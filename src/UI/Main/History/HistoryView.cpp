/*
 * Runs the history page: a search field, buttons for the selection and the list of entries, with
 * deletes, exports and AI runs started from them. Row callbacks change the selection or the marks
 * and then call refresh, which redraws from that state, while reload gives the list a new key to
 * load by. Longer work runs in detached coroutines that hold the view through a QPointer, check it
 * after the wait, and then update the state and emit flowFinished.
 */
#include "UI/Main/History/HistoryView.h"

#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Data/HistoryActions.h"
#include "Support/DetachedTask.h"
#include "Text/DictionaryStore.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMotionHelpers.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/LoadFailureNotice.h"
#include "UI/Main/MainColumn.h"
#include "UI/Main/Tools/ToolSearchField.h"
#include "UI/Main/Tools/ToolStatusLine.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HistoryView", text);
}

} // namespace

void HistoryConfirmSheets::confirm(QWidget *over, const QString &title, const QString &message,
                                   std::function<void()> onConfirm, std::function<void()> onCancel)
{
    // The cancel handler is called without a check, so callers must pass a callable function; an
    // empty std::function would throw.
    ConfirmSheet *sheet =
        confirmDestructive(over, title, message, tr("Usuń"), std::move(onConfirm));
    // Any way of closing it that is not the destructive button cancels.
    QObject::connect(sheet, &QDialog::rejected, sheet,
                     [onCancel = std::move(onCancel)] { onCancel(); });
}

HistoryView::HistoryView(const PageContext &context, HistoryPageServices services, QWidget *parent)
    : QWidget(parent)
    , m_settings(context.settings)
    , m_services(std::move(services))
    , m_search(new ToolSearchField(tr("Szukaj w transkrypcjach")))
    , m_count(new GlassLabel(QString(), GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                             GlassColor::textSecondary))
    , m_export(new GlassButton(tr("Eksportuj CSV"), QStringLiteral("square.and.arrow.up"),
                               GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral)))
    , m_deleteSelected(
          new GlassButton(tr("Usuń zaznaczone"), QStringLiteral("trash"),
                          GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::destructive)))
    , m_status(new ToolStatusLine(QString(), InlineStatus::Tone::error))
{
    // A confirmation supplied by the caller is kept; the real sheets are only the default.
    if (!m_services.confirmation)
        m_services.confirmation = std::make_shared<HistoryConfirmSheets>();
    // Callbacks and coroutines keep references to this object, so it must outlive them, including
    // runs that go on after the view is gone.
    HistoryActions &actions = m_services.actions;
    m_rowContext.aiModes = m_settings.aiModes();
    m_rowContext.recordingsFolder = m_services.recordingsFolder;
    // The row callbacks are filled in before the list is built, because the list receives this
    // context in its constructor. They use m_list only when called, by which time it exists.
    m_rowContext.onClick = [this](QUuid id, Qt::KeyboardModifiers modifiers, int count) {
        m_list->setFocus(Qt::MouseFocusReason);
        m_selection.click(id, modifiers, count);
        refresh();
    };
    m_rowContext.onToggleSelection = [this](QUuid id) {
        m_list->setFocus(Qt::MouseFocusReason);
        m_selection.toggleSelection(id);
        refresh();
    };
    // Expanding a row leaves the selection and the anchor as they are.
    m_rowContext.onToggle = [this](QUuid id) {
        m_selection.toggleExpanded(id);
        refresh();
    };
    m_rowContext.onCopy = [&actions](const QString &text) { actions.copy(text); };
    m_rowContext.onReveal = [&actions](const QString &name) { actions.revealInFinder(name); };
    m_rowContext.onRetranscribe = [this](QUuid id) { retranscribe(id); };
    m_rowContext.onReprocess = [this](QUuid id, const AIMode &mode) { reprocess(id, mode); };
    m_rowContext.onDelete = [this](QUuid id) { askDelete(id); };

    Database &database = m_services.database;
    m_list = new HistoryList(
        [&database](QString query, int limit) { return database.history(std::move(query), limit); },
        m_rowContext, m_selection, m_marks, m_services.sampleRow,
        LoadFailureNotice::dataFolderOpener(context.openUrl), this);
    m_list->setTemporaryStore(context.storeTemporary);

    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_search->setMaximumWidth(360);
    m_search->setFixedHeight(36);
    row->addWidget(m_search, 1);
    row->addSpacing(10);
    row->addStretch(0);
    row->addWidget(m_count);
    row->addWidget(m_export);
    row->addWidget(m_deleteSelected);
    header->setFixedHeight(36);
    auto *headerColumn = new QWidget;
    auto *headerStack = new QVBoxLayout(headerColumn);
    headerStack->setContentsMargins(0, 14, 0, 2);
    headerStack->setSpacing(6);
    headerStack->addWidget(header);
    headerStack->addWidget(m_status);
    // Hidden until an export returns a message; runExport decides its visibility from then on.
    m_status->hide();
    auto *frame = new MainColumnFrame(headerColumn, this);
    frame->setAutoFillBackground(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(frame);
    column->addWidget(m_list, 1);

    connect(m_search, &ToolSearchField::textChanged, this, &HistoryView::searchChanged);
    // Each request raises the limit by 50, so a search that began at 50 goes to 100 and then 150.
    // The larger limit takes effect through a new load key.
    connect(m_list, &HistoryList::showMoreRequested, this, [this] {
        m_limit += 50;
        reload();
    });
    connect(m_list, &HistoryList::selectionChanged, this, &HistoryView::refresh);
    connect(&m_services.stats, &StatsTicker::versionChanged, this, &HistoryView::reload);
    connect(m_export, &QAbstractButton::clicked, this, &HistoryView::exportSelection);
    connect(m_deleteSelected, &QAbstractButton::clicked, this, &HistoryView::askDeleteSelection);
    // With nothing selected yet, this first refresh hides the count and both selection buttons
    // before the first load is requested.
    refresh();
    reload();
}

// A new search starts again at 50 entries and collapses the open one, but the selected ids stay,
// so the count and the selection buttons can still cover entries selected under an earlier search.
void HistoryView::searchChanged(const QString &text)
{
    m_searchText = text;
    m_limit = 50;
    m_selection.setExpanded(std::nullopt);
    refresh();
    reload();
}

// The stats version is part of the key, so a version change gives a different key even when the
// text and the limit are the same.
void HistoryView::reload()
{
    m_list->setLoadKey(m_searchText, m_limit, m_services.stats.version());
}

void HistoryView::refresh()
{
    const auto selected = m_selection.selected().size();
    const bool any = selected > 0;
    // The count and the bulk buttons fade in and out with the selection.
    if (any != !m_count->isHidden())
        GlassCrossFade::begin(m_count->parentWidget());
    m_count->setText(tr("Zaznaczono: %1").arg(selected));
    m_count->setVisible(any);
    m_export->setVisible(any);
    m_deleteSelected->setVisible(any);
    m_list->refreshRows();
}

void HistoryView::showMarks(HistoryMarks marks)
{
    m_marks = std::move(marks);
    refresh();
}

void HistoryView::retranscribe(const QUuid &id)
{
    // An id can have one run at a time, of either kind: retranscribe and reprocess both check both
    // marks. The mark is set before the task starts, so a second request for the same id returns
    // here.
    if (m_marks.busy.contains(id) || m_marks.aiRuns.contains(id))
        return;
    m_marks.busy.insert(id);
    m_marks.rowMessages.remove(id);
    refresh();
    // The language, vocabulary and processor are taken now, so later changes to the settings or
    // the dictionary do not reach this run.
    const std::optional<QString> language = m_settings.transcriptionLanguage();
    const QStringList vocabulary = m_services.dictionary.data().vocabulary;
    const TextProcessor processor = m_services.dictionary.processor();
    auto process = [processor, language](QString text) {
        return processor.process(text, language);
    };
    HistoryActions &actions = m_services.actions;
    AppSettings &settings = m_settings;
    detachTask([this, &actions, &settings, id, language, vocabulary, process] {
        return runRetranscribe(this, actions, settings, id, language, vocabulary, process);
    });
}

// The arguments are held by value in the coroutine frame, apart from actions and settings, which
// must live until the run ends. The view may be destroyed during the wait, hence the QPointer.
QCoro::Task<> HistoryView::runRetranscribe(QPointer<HistoryView> self, HistoryActions &actions,
                                           AppSettings &settings, QUuid id,
                                           std::optional<QString> language, QStringList vocabulary,
                                           std::function<QString(QString)> process)
{
    const STTEngine engine = settings.sttEngine();
    const std::optional<QString> message =
        co_await actions.retranscribe(id, engine, language, vocabulary, process);
    // Once the view is gone there are no marks to update, and flowFinished is not emitted.
    if (!self)
        co_return;
    // The mark is cleared with or without a message; otherwise the id would stay blocked for both
    // kinds of run.
    self->m_marks.busy.remove(id);
    if (message)
        self->m_marks.rowMessages.insert(id, *message);
    self->refresh();
    Q_EMIT self->flowFinished();
}

void HistoryView::reprocess(const QUuid &id, const AIMode &mode)
{
    if (m_marks.aiRuns.contains(id) || m_marks.busy.contains(id))
        return;
    // The mode's name is stored with the id, so the marks tell which mode is running. The mode
    // itself is copied into the task, as the reference may not last that long.
    m_marks.aiRuns.insert(id, mode.name);
    m_marks.aiMessages.remove(id);
    refresh();
    HistoryActions &actions = m_services.actions;
    detachTask([this, &actions, id, mode] { return runReprocess(this, actions, id, mode); });
}

QCoro::Task<> HistoryView::runReprocess(QPointer<HistoryView> self, HistoryActions &actions,
                                        QUuid id, AIMode mode)
{
    const std::optional<QString> message = co_await actions.reprocessWithAI(id, mode);
    if (!self)
        co_return;
    self->m_marks.aiRuns.remove(id);
    if (message)
        self->m_marks.aiMessages.insert(id, *message);
    else
        self->m_marks.aiMessages.remove(id);
    self->refresh();
    Q_EMIT self->flowFinished();
}

void HistoryView::exportSelection()
{
    const QSet<QUuid> &selected = m_selection.selected();
    // The ids are copied out, so changing the selection during the export does not alter what is
    // exported.
    QList<QUuid> ids(selected.cbegin(), selected.cend());
    HistoryActions &actions = m_services.actions;
    detachTask([this, &actions, ids] { return runExport(this, actions, ids); });
}

QCoro::Task<> HistoryView::runExport(QPointer<HistoryView> self, HistoryActions &actions,
                                     QList<QUuid> ids)
{
    const std::optional<QString> message = co_await actions.exportCSV(ids);
    if (!self)
        co_return;
    if (message)
        self->m_status->setStatus(*message, InlineStatus::Tone::error);
    // An export that returns no message hides the line, which also takes away the message of an
    // earlier export.
    self->m_status->setVisible(message.has_value());
    Q_EMIT self->flowFinished();
}

void HistoryView::askDeleteSelection()
{
    // The flag allows one bulk question at a time. Both callbacks reset it; if either did not, the
    // button would do nothing from then on.
    if (m_confirmBulkDelete)
        return;
    m_confirmBulkDelete = true;
    m_services.confirmation->confirm(
        window(), tr("Usunąć zaznaczone wpisy?"),
        tr("Usuniętych wpisów i nagrań nie da się przywrócić. Statystyki na pulpicie pozostaną "
           "bez zmian."),
        [self = QPointer(this)] {
            if (!self)
                return;
            self->m_confirmBulkDelete = false;
            // The selection is read on confirmation, not when the question was opened, so entries
            // forgotten in between are not included.
            const QSet<QUuid> &selected = self->m_selection.selected();
            self->deleteEntries(QList<QUuid>(selected.cbegin(), selected.cend()));
        },
        [self = QPointer(this)] {
            if (self)
                self->m_confirmBulkDelete = false;
        });
}

void HistoryView::askDelete(const QUuid &id)
{
    m_pendingDelete = id;
    m_services.confirmation->confirm(
        window(), tr("Usunąć ten wpis?"),
        tr("Wpisu i nagrania nie da się przywrócić. Statystyki na pulpicie pozostaną bez zmian."),
        [self = QPointer(this)] {
            if (!self)
                return;
            // The exchange empties the pending id as it takes it, so the same request cannot start
            // a second delete. A cancel clears it too.
            if (const auto pending = std::exchange(self->m_pendingDelete, std::nullopt))
                self->deleteEntries({*pending});
        },
        [self = QPointer(this)] {
            if (self)
                self->m_pendingDelete.reset();
        });
}

void HistoryView::deleteEntries(QList<QUuid> ids)
{
    // The selection may have become empty by the time the question is confirmed; no task is
    // started then.
    if (ids.isEmpty())
        return;
    HistoryActions &actions = m_services.actions;
    detachTask([this, &actions, ids] { return runDelete(this, actions, ids); });
}

QCoro::Task<> HistoryView::runDelete(QPointer<HistoryView> self, HistoryActions &actions,
                                     QList<QUuid> ids)
{
    co_await actions.deleteEntries(ids);
    if (!self)
        co_return;
    // The ids are forgotten only after the delete has been awaited, which also collapses the open
    // entry if it was among them. The refresh must follow, so that the count and the buttons match
    // what is still selected.
    self->m_selection.forget(ids);
    self->refresh();
    Q_EMIT self->flowFinished();
}
