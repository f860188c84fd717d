/*
 * Shows the history as a column of day panels. A new load key starts a fetch; its rows go through
 * apply(), which updates the selection, and merge(), which groups them by day and reuses the
 * panels and rows already on hand. A panel starts as an estimated height and gets its rows when it
 * comes near the viewport or when row() asks for one of them. What a row shows is computed by
 * stateOf() from the record, the selection and the marks, so a change to these needs
 * refreshRows(). HistoryDayColumn positions the panels itself and caches their heights.
 */
#include "UI/Main/History/HistoryList.h"

#include "Support/FutureResult.h"

#include "App/Base/AppLanguage.h"
#include "Data/Base/DataLog.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/History/HistoryDays.h"
#include "UI/Main/LoadFailureNotice.h"
#include "UI/Main/MainColumn.h"
#include "UI/Main/PageLayout.h"
#include "UI/Main/Tools/ToolNoticePanel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HistoryList", text);
}

constexpr int rowEstimate = 64;

// A search takes precedence over the temporary store: with a query the texts speak of missing
// results, whatever the store.
QWidget *makeEmptyState(const QString &query, bool temporaryStore, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 24, 0, 24);
    column->addStretch(1);
    auto *panel = new GlassPanel({32, 28, std::nullopt, Qt::AlignHCenter, 12}, holder);
    panel->setMaximumWidth(440);
    const bool searching = !query.isEmpty();
    auto *symbol = new GlassSymbolView(searching ? QStringLiteral("magnifyingglass")
                                                 : QStringLiteral("clock.arrow.circlepath"),
                                       36, GlassColor::icon, panel);
    panel->addRow(symbol);
    panel->rows()->addSpacing(4);
    const QString heading = searching        ? tr("Brak wyników")
                            : temporaryStore ? tr("Biblioteka nie została otwarta")
                                             : tr("Historia jest pusta");
    auto *title = new GlassLabel(heading, GlassFont::display(17, QFont::DemiBold),
                                 GlassColor::textPrimary, panel);
    title->setAlignment(Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("emptyTitle"));
    panel->addRow(title);
    const QString line =
        searching        ? tr("Nic nie pasuje do „%1”.").arg(query)
        : temporaryStore ? tr("Dyktowania z tej sesji pokażą się tutaj, ale nie zostaną "
                              "zachowane po zamknięciu aplikacji.")
                         : tr("Przytrzymaj skrót i zacznij mówić. Każde dyktowanie trafi tutaj.");
    auto *text = new GlassLabel(line, GlassFont::face(QStringLiteral("Inter-Regular"), 14),
                                GlassColor::textSecondary, panel);
    text->setWrapping();
    text->setAlignment(Qt::AlignHCenter);
    text->setObjectName(QStringLiteral("emptyText"));
    panel->addRow(text);
    column->addLayout(centredRow(panel));
    column->addStretch(2);
    return holder;
}

} // namespace

// MARK: day panel

HistoryDayPanel::HistoryDayPanel(QDateTime day, QList<DictationRecord> records, QWidget *parent)
    : QWidget(parent)
    , m_day(std::move(day))
    , m_records(std::move(records))
{
    // Holds the place of rows not yet created; build() lifts this fixed height.
    setFixedHeight(estimatedHeight(m_records.size()));
}

int HistoryDayPanel::estimatedHeight(qsizetype entries)
{
    // Ten entries give 60 + 10 * 65 = 710. It need only be near: the column asks for the real
    // height once the panel is built.
    return 20 + 40 + int(entries) * (rowEstimate + 1);
}

int HistoryDayPanel::heightAt(int width) const
{
    if (!m_built)
        return estimatedHeight(m_records.size());
    return hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
}

int HistoryDayPanel::knownHeight() const
{
    // The estimate stands in until a first resize event shows that the panel has been given a
    // size.
    return m_placed ? height() : estimatedHeight(m_records.size());
}

bool HistoryDayPanel::event(QEvent *event)
{
    // Its layout has just taken the request: the column hears of the new
    // height now, not a layout request later.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        if (auto *column = qobject_cast<HistoryDayColumn *>(parentWidget()))
            column->panelChanged(this);
    }
    return handled;
}

void HistoryDayPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_placed = true;
}

// Creates the header and rows on the first call and does nothing later. The caller must then call
// HistoryDayColumn::panelChanged(), so that the column drops the cached estimate at once.
void HistoryDayPanel::build(const HistoryRowContext &context, const StateOf &stateOf,
                            const QDateTime &now, const Calendar &calendar)
{
    if (m_built)
        return;
    m_built = true;
    m_title = HistoryDays::title(m_day, now, calendar, AppLocale::current());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_panel = new GlassPanel({10, 28, std::nullopt, Qt::AlignLeft, 0}, this);
    // The kit's panels keep to their hint; a day's rows wrap and expand.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    m_panel->setSizePolicy(policy);
    m_header = new GlassSectionHeader(m_title, QStringLiteral("calendar"), nullptr, m_panel);
    auto *headerBox = new QWidget(m_panel);
    auto *headerRow = new QVBoxLayout(headerBox);
    headerRow->setContentsMargins(12, 6, 12, 8);
    headerRow->addWidget(m_header);
    m_panel->addRow(headerBox);
    for (const DictationRecord &record : std::as_const(m_records))
        m_rows.append(new HistoryRow(context, stateOf(record), m_panel));
    placeRows();
    column->addWidget(m_panel);
    // Undoes the fixed estimate; otherwise the column's setGeometry() would be clamped to that
    // height.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
}

// Rows are matched by record id, so the widgets of records that stay survive a reload. With rows
// A, B, C and records D, A, C, a row is created for D, A and C are kept, and B is retired.
void HistoryDayPanel::setRecords(QList<DictationRecord> records, const HistoryRowContext &context,
                                 const StateOf &stateOf, const QDateTime &now,
                                 const Calendar &calendar)
{
    m_records = std::move(records);
    if (!m_built) {
        setFixedHeight(estimatedHeight(m_records.size()));
        return;
    }
    // "Dzisiaj" becomes "Wczoraj" when the page stays open past midnight.
    const QString title = HistoryDays::title(m_day, now, calendar, AppLocale::current());
    if (title != m_title) {
        m_title = title;
        m_header->titleLabel()->setText(title);
    }
    QHash<QUuid, HistoryRow *> listed;
    for (HistoryRow *row : std::as_const(m_rows))
        listed.insert(row->state().record.id, row);
    QList<HistoryRow *> rows;
    rows.reserve(m_records.size());
    for (const DictationRecord &record : std::as_const(m_records)) {
        const HistoryRowState state = stateOf(record);
        // take() removes the match, so what is left in the hash after the loop has no record any
        // more.
        HistoryRow *row = listed.take(record.id);
        if (!row) {
            row = new HistoryRow(context, state, m_panel);
        } else if (!(state == row->state())) {
            row->setState(state);
        }
        rows.append(row);
    }
    for (HistoryRow *gone : std::as_const(listed))
        PageLayout::retire(m_panel->rows(), gone);
    // Same widgets in the same order, so the layout needs no rebuild.
    if (rows == m_rows)
        return;
    m_rows = std::move(rows);
    placeRows();
}

// The header, then each row with a separator before all but the first.
void HistoryDayPanel::placeRows()
{
    QVBoxLayout *layout = m_panel->rows();
    for (QWidget *separator : std::as_const(m_separators))
        PageLayout::retire(layout, separator);
    m_separators.clear();
    // removeWidget() neither hides nor deletes a row; it just frees it to be added again in the
    // new order. The header is not taken out, so it stays on top.
    for (HistoryRow *row : std::as_const(m_rows))
        layout->removeWidget(row);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (i > 0) {
            auto *separator = new GlassRowSeparator(0, m_panel);
            auto *box = new QWidget(m_panel);
            auto *line = new QVBoxLayout(box);
            line->setContentsMargins(12, 0, 12, 0);
            line->addWidget(separator);
            m_panel->addRow(box);
            box->show();
            m_separators.append(box);
        }
        m_panel->addRow(m_rows[i]);
        m_rows[i]->show();
    }
}

// MARK: day column

HistoryDayColumn::HistoryDayColumn(int spacing, QWidget *parent)
    : QWidget(parent)
    , m_spacing(spacing)
{
    // With no QLayout of its own, the column must say through its policy that its height follows
    // its width, or the surrounding layout would not call heightForWidth().
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HistoryDayColumn::setPanels(const QList<HistoryDayPanel *> &panels)
{
    // Rebuilding the map drops the panels that are gone and keeps the heights of those that stay.
    // The width -1 matches no real width, so a new panel is measured at first use.
    QHash<const QObject *, std::pair<int, int>> heights;
    for (HistoryDayPanel *panel : panels) {
        if (panel->parentWidget() != this)
            panel->setParent(this);
        heights.insert(panel, m_heights.value(panel, {-1, 0}));
    }
    m_heights = std::move(heights);
    m_panels = panels;
    for (HistoryDayPanel *panel : std::as_const(m_panels))
        panel->show();
    updateGeometry();
    place();
}

// Forgets one panel's height and lays the column out at once. updateGeometry() tells the
// surrounding layout, which gives the column its new total height; a panel outside the column's
// list is not added to the cache.
void HistoryDayColumn::panelChanged(const HistoryDayPanel *panel)
{
    if (const auto found = m_heights.find(panel); found != m_heights.end())
        found->first = -1;
    updateGeometry();
    place();
}

int HistoryDayColumn::heightOf(const HistoryDayPanel *panel, int width) const
{
    // One height is kept for each panel, for the last width asked; another width measures again
    // and replaces it.
    std::pair<int, int> &known = m_heights[panel];
    if (known.first != width)
        known = {width, panel->heightAt(width)};
    return known.second;
}

int HistoryDayColumn::heightForWidth(int width) const
{
    int total = 0;
    for (const HistoryDayPanel *panel : m_panels)
        total += heightOf(panel, width);
    // Gaps lie between panels: heights 100, 200 and 300 with spacing 20 give 640, and no panels
    // give 0.
    return total + m_spacing * int(std::max<qsizetype>(0, m_panels.size() - 1));
}

QSize HistoryDayColumn::sizeHint() const
{
    // Before the column has a width, 600 stands in, as the height cannot be worked out without
    // one.
    const int width = this->width() > 0 ? this->width() : 600;
    return {width, heightForWidth(width)};
}

QSize HistoryDayColumn::minimumSizeHint() const
{
    // As wide as the widest panel needs, as a box layout would keep it.
    int width = 0;
    for (const HistoryDayPanel *panel : m_panels) {
        if (panel->isBuilt())
            width = std::max(width, panel->minimumSizeHint().width());
    }
    return {width, 0};
}

void HistoryDayColumn::place()
{
    // A column narrower than its widest built panel needs still lays its panels out at that
    // minimum width.
    const int width = std::max(this->width(), minimumSizeHint().width());
    int y = 0;
    for (HistoryDayPanel *panel : std::as_const(m_panels)) {
        const QRect slot(0, y, width, heightOf(panel, width));
        if (panel->geometry() != slot)
            panel->setGeometry(slot);
        y += slot.height() + m_spacing;
    }
}

bool HistoryDayColumn::event(QEvent *event)
{
    // Some panel's hint changed: each is asked again, which costs a panel
    // whose own layout still holds its height at this width next to nothing.
    if (event->type() == QEvent::LayoutRequest) {
        for (auto &known : m_heights)
            known.first = -1;
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void HistoryDayColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// MARK: list

HistoryList::HistoryList(Fetch fetch, const HistoryRowContext &rows, HistorySelection &selection,
                         const HistoryMarks &marks, SampleRow sampleRow,
                         std::function<void()> openDataFolder, QWidget *parent)
    : QScrollArea(parent)
    , m_fetch(std::move(fetch))
    , m_rowContext(rows)
    , m_selection(selection)
    , m_marks(marks)
    , m_sampleRow(std::move(sampleRow))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
    , m_days(new HistoryDayColumn(20, m_content))
    , m_failure(LoadFailureNotice::make(
          failureText(), [this] { reload(); }, std::move(openDataFolder), m_content))
    , m_showMore(new GlassButton(tr("Pokaż więcej"),
                                 GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral),
                                 m_content))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_content->installEventFilter(this);
    m_column->setContentsMargins(0, 14, 0, 28);
    m_column->setSpacing(20);
    m_column->setAlignment(Qt::AlignTop);
    // The notice stays first in the column even while hidden: showState() inserts the empty state
    // at index 1, right after it.
    m_column->addWidget(m_failure);
    m_failure->hide();
    m_column->addWidget(m_days);
    m_days->hide();
    m_column->addSpacing(6 - 20);
    m_column->addWidget(m_showMore, 0, Qt::AlignHCenter);
    m_showMore->hide();
    m_column->addStretch(1);
    connect(m_showMore, &QAbstractButton::clicked, this, &HistoryList::showMoreRequested);
    auto *frame = new MainColumnFrame(m_content);
    frame->setAutoFillBackground(false);
    setWidget(frame);
    applyMainEdgeFade(this);
    // Scrolling brings further panels into range; merge() and resizeEvent() make the same call.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &HistoryList::buildVisiblePanels);
}

QString HistoryList::failureText()
{
    return tr("Nie udało się wczytać historii.");
}

void HistoryList::setLoadKey(const QString &query, int limit, int refreshToken)
{
    // m_keyed lets the first call load even when its values equal the members' initial ones.
    // Later, a changed refreshToken reloads the same query and limit.
    if (m_keyed && query == m_query && limit == m_limit && refreshToken == m_refreshToken)
        return;
    m_keyed = true;
    m_query = query;
    m_limit = limit;
    m_refreshToken = refreshToken;
    reload();
}

void HistoryList::reload()
{
    // Each load gets its own number, and an answer counts only if no later load has started. If
    // load 5 answers after load 6 began, its rows or its error are dropped.
    const quint64 generation = ++m_generation;
    // Until the rows are applied, not just read.
    auto reading = std::make_shared<PendingReads::Token>(*m_reads);
    FutureResult::onFinished(m_fetch(m_query, m_limit), this,
                             [this, generation, reading](std::optional<QList<DictationRecord>> rows,
                                                         const QString &error) {
                                 if (generation != m_generation)
                                     return;
                                 if (rows)
                                     apply(std::move(*rows));
                                 else
                                     failed(error);
                             });
}

void HistoryList::apply(QList<DictationRecord> rows)
{
    m_rows = std::move(rows);
    m_index.clear();
    QList<QUuid> ids;
    ids.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_index.insert(m_rows[i].id, i);
        ids.append(m_rows[i].id);
    }
    // The selection learns the new ids before merge(), since stateOf() reads it for each row.
    m_selection.setRows(std::move(ids));
    // A sample row is opened only if the first load to finish succeeds and nothing is expanded
    // yet, because failed() sets m_loaded too.
    if (m_sampleRow && !m_loaded && !m_selection.expanded())
        m_selection.setExpanded(m_sampleRow(m_rows));
    m_loaded = true;
    m_failed = false;
    merge();
    Q_EMIT loadFinished();
}

// Rows and panels of an earlier load stay in place; the notice appears above them. loadFinished is
// emitted on failure too, so a listener must not take it as success.
void HistoryList::failed(const QString &description)
{
    qCCritical(Log::data, "History fetch failed: %s", qUtf8Printable(description));
    m_loaded = true;
    m_failed = true;
    showState();
    Q_EMIT loadFinished();
}

void HistoryList::merge()
{
    showState();
    const Calendar calendar;
    // group() joins neighbouring records, so the rows must come in date order for a day to have
    // one panel.
    const auto days = HistoryDays::group<DictationRecord>(
        m_rows, [](const DictationRecord &record) { return record.createdAt; }, calendar);
    const auto stateOf = [this](const DictationRecord &record) { return this->stateOf(record); };
    const QDateTime now = QDateTime::currentDateTime();
    QHash<QDateTime, HistoryDayPanel *> listed;
    for (HistoryDayPanel *panel : std::as_const(m_panels))
        listed.insert(panel->day(), panel);
    QList<HistoryDayPanel *> panels;
    panels.reserve(days.size());
    m_panelOf.clear();
    for (const auto &day : days) {
        HistoryDayPanel *panel = listed.take(day.id);
        if (panel)
            panel->setRecords(day.items, m_rowContext, stateOf, now, calendar);
        else
            panel = new HistoryDayPanel(day.id, day.items, m_days);
        for (const DictationRecord &record : day.items)
            m_panelOf.insert(record.id, panel);
        panels.append(panel);
    }
    for (HistoryDayPanel *gone : std::as_const(listed))
        PageLayout::retire(nullptr, gone);
    m_days->setPanels(panels);
    m_days->setVisible(!panels.isEmpty());
    m_panels = std::move(panels);
    buildVisiblePanels();
}

void HistoryList::setTemporaryStore(bool temporary)
{
    if (temporary == m_temporaryStore)
        return;
    m_temporaryStore = temporary;
    // The texts are fixed when the widget is made, so it is dropped and showState() makes another
    // if the list is still empty.
    delete m_empty;
    m_empty = nullptr;
    showState();
}

void HistoryList::showState()
{
    m_failure->setVisible(m_failed);
    // Before the first load ends, and after a failure, the list is not called empty.
    const bool empty = m_loaded && m_rows.isEmpty() && !m_failed;
    if (empty && !m_empty) {
        m_empty = makeEmptyState(m_query, m_temporaryStore, m_content);
        m_column->insertWidget(1, m_empty);
    } else if (m_empty && (!empty || m_empty->property("query").toString() != m_query)) {
        // The query the widget was made for is kept in its "query" property; a different one means
        // the text is stale.
        delete m_empty;
        m_empty = nullptr;
        if (empty) {
            m_empty = makeEmptyState(m_query, m_temporaryStore, m_content);
            m_column->insertWidget(1, m_empty);
        }
    }
    if (m_empty)
        m_empty->setProperty("query", m_query);
    // A full page suggests more: with a limit of 50, 50 rows show the button and 49 hide it.
    m_showMore->setVisible(!m_rows.isEmpty() && m_rows.size() >= m_limit);
}

HistoryRowState HistoryList::stateOf(const DictationRecord &record) const
{
    HistoryRowState state;
    state.record = record;
    state.isSelected = m_selection.selected().contains(record.id);
    // True for every row as soon as one is selected, not just for the selected ones.
    state.isSelecting = !m_selection.selected().isEmpty();
    state.isExpanded = m_selection.expanded() == record.id;
    state.isBusy = m_marks.busy.contains(record.id);
    const auto value = [&record](const QHash<QUuid, QString> &map) -> std::optional<QString> {
        const auto found = map.constFind(record.id);
        // An entry with an empty text still counts as present; just a missing entry gives nullopt.
        if (found == map.cend())
            return std::nullopt;
        return *found;
    };
    state.message = value(m_marks.rowMessages);
    state.aiRunMode = value(m_marks.aiRuns);
    state.aiMessage = value(m_marks.aiMessages);
    return state;
}

// Each row is compared with a fresh state for its own record, and just those that differ are
// updated. Unbuilt panels are skipped because build() asks stateOf() for their rows later.
void HistoryList::refreshRows()
{
    for (HistoryDayPanel *panel : std::as_const(m_panels)) {
        if (!panel->isBuilt())
            continue;
        for (HistoryRow *row : panel->rows()) {
            HistoryRowState state = stateOf(row->state().record);
            if (!(state == row->state()))
                row->setState(state);
        }
    }
}

void HistoryList::buildVisiblePanels()
{
    if (m_panels.isEmpty())
        return;
    // Places are summed from the panels' heights (a new panel's is its
    // estimate): right after a load the layout has not placed them yet.
    const int top = verticalScrollBar()->value() - viewport()->height();
    // The range reaches one viewport beyond each edge: at value 1000 with a viewport of 600 it
    // runs from 400 to 2200, so rows exist before they scroll in.
    const int bottom = verticalScrollBar()->value() + 2 * viewport()->height();
    // The same 20 is given to HistoryDayColumn; the two must stay equal or the summed places drift
    // from the real ones.
    const int spacing = m_column->spacing();
    const QMargins margins = m_column->contentsMargins();
    int y = margins.top() + (m_failure->isVisible() ? m_failure->height() + spacing : 0);
    const QDateTime now = QDateTime::currentDateTime();
    const Calendar calendar;
    for (HistoryDayPanel *panel : std::as_const(m_panels)) {
        // Read before build(), so this pass sums with the old height; later passes use the panel's
        // new one.
        const int height = panel->knownHeight();
        if (y > bottom)
            break;
        if (!panel->isBuilt() && y + height >= top) {
            panel->build(
                m_rowContext, [this](const DictationRecord &record) { return stateOf(record); },
                now, calendar);
            m_days->panelChanged(panel);
        }
        y += height + spacing;
    }
}

// Builds the day's panel if needed, wherever it is in the list, so a listed id yields a widget
// even far from the viewport. An id not in the current rows gives null.
HistoryRow *HistoryList::row(const QUuid &id)
{
    HistoryDayPanel *panel = m_panelOf.value(id);
    if (!panel)
        return nullptr;
    if (!panel->isBuilt()) {
        panel->build(
            m_rowContext, [this](const DictationRecord &record) { return stateOf(record); },
            QDateTime::currentDateTime(), Calendar());
        m_days->panelChanged(panel);
        // Settles the layout now, since the caller may scroll to the row straight away and needs
        // its current position.
        m_content->layout()->activate();
    }
    for (HistoryRow *row : panel->rows()) {
        if (row->state().record.id == id)
            return row;
    }
    return nullptr;
}

void HistoryList::changed()
{
    refreshRows();
    Q_EMIT selectionChanged();
}

void HistoryList::moveCursor(int step, bool extending)
{
    const std::optional<QUuid> target = m_selection.move(step, extending);
    // Done even without a target, and before scrolling, so that the rows already show the new
    // selection.
    changed();
    if (!target)
        return;
    if (HistoryRow *found = row(*target))
        ensureWidgetVisible(found, 0, 0);
}

void HistoryList::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        moveCursor(event->key() == Qt::Key_Up ? -1 : 1, shift);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Auto-repeat is left out so that holding the key does not toggle the row back and forth.
        // When the selection declines, the event is ignored and can go on to the parent.
        if (!event->isAutoRepeat() && m_selection.toggleSingleExpanded()) {
            changed();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (!event->isAutoRepeat() && m_selection.clearIfAny()) {
            changed();
            return;
        }
        break;
    case Qt::Key_A:
        if (control) {
            m_selection.selectAll();
            changed();
            return;
        }
        break;
    case Qt::Key_PageUp:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        return;
    case Qt::Key_PageDown:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    case Qt::Key_Home:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        return;
    case Qt::Key_End:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        return;
    default:
        break;
    }
    event->ignore();
}

void HistoryList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    buildVisiblePanels();
}

bool HistoryList::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left click on the list's own empty space clears the selection;
    // a click that a row or a panel left unhandled comes here too.
    if (watched == m_content && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        // childAt() gives null over the margins and m_days over the gaps between panels; both
        // count as empty. Other presses are consumed without effect.
        const QWidget *hit = m_content->childAt(press->position().toPoint());
        if (press->button() != Qt::LeftButton || (hit != nullptr && hit != m_days))
            return true;
        m_selection.clear();
        changed();
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}
