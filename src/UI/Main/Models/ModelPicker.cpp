/*
 * Lets the user pick the AI model from a searchable list, with the account's relay as an extra
 * first entry when it is given. The static functions work out the entries, the name and the
 * availability from the model list and an Inputs snapshot; sync applies them to the widgets. A
 * choice only writes settings, whose change signals bring control back to sync, as do new models,
 * errors and typing in the search field. Painting goes through a delegate that asks the picker for
 * each entry's selection weight, so a fading mark needs only a repaint.
 */
#include "UI/Main/Models/ModelPicker.h"

#include "App/Settings/AppSettings.h"
#include "Enhancement/OpenRouterModels.h"
#include "Support/DetachedTask.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/PageLayout.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolSearchField.h"
#include "UI/Main/Tools/ToolSpinner.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int textInset = 44;
constexpr int listInset = 6;
// The gap belongs to each row: sizeHint adds it and paint trims it off the bottom, so the two must
// use the same value.
constexpr int entrySpacing = 2;
constexpr int messageHeight = 44;

QFont messageFont()
{
    return GlassFont::face(QStringLiteral("Inter-Regular"), 14);
}

} // namespace

// The shown entries, for the list view; rows are painted only as they
// scroll into view.
class ModelEntryList : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<ModelPicker::Entry> &entries() const { return m_entries; }
    void setEntries(QList<ModelPicker::Entry> entries)
    {
        // The reset makes the view drop its selection and current index, which is why sync selects
        // the marked row again after each call.
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: an entry has no children, so a valid parent yields zero rows.
        return parent.isValid() ? 0 : int(m_entries.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_entries.size())
            return {};
        const ModelPicker::Entry &entry = m_entries.at(index.row());
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return entry.kind == ModelPicker::Entry::Kind::message ? entry.message
                                                                   : entry.content.name;
        if (role == Qt::AccessibleDescriptionRole)
            return entry.content.detail;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // A message can be shown and clicked but not selected, so it never takes the place of the
        // chosen model.
        if (m_entries.at(index.row()).kind == ModelPicker::Entry::Kind::message)
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

private:
    QList<ModelPicker::Entry> m_entries;
};

namespace {

class ModelEntryDelegate : public QStyledItemDelegate
{
public:
    // Keeps references to both; the picker passes its own entry list and itself, and the list view
    // owns the delegate.
    ModelEntryDelegate(const ModelEntryList &list, const ModelPicker &picker, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_list(list)
        , m_picker(picker)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const ModelPicker::Entry &entry = m_list.entries().at(index.row());
        const QRectF box = QRectF(option.rect).adjusted(0, 0, 0, -entrySpacing);
        if (entry.kind == ModelPicker::Entry::Kind::message) {
            // The view paints its rows with one painter, so the font and pen set here are restored
            // before the next row.
            painter->save();
            painter->setFont(messageFont());
            painter->setPen(GlassColor::textTertiary);
            painter->drawText(box.adjusted(12, 12, -12, -12),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, entry.message);
            painter->restore();
            return;
        }
        ModelRowLook::paint(*painter, box, entry.content,
                            option.state.testFlag(QStyle::State_MouseOver), true,
                            m_picker.selectionWeight(entry));
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const bool message =
            m_list.entries().at(index.row()).kind == ModelPicker::Entry::Kind::message;
        // A message row is 44 + 2 = 46 high. The hint differs by kind, so the view must not assume
        // uniform item sizes.
        return {100, (message ? messageHeight : ModelRowLook::height) + entrySpacing};
    }

private:
    const ModelEntryList &m_list;
    const ModelPicker &m_picker;
};

} // namespace

// The relay counts as chosen when it is switched on, or when it is the only thing on offer: given
// with relayOn false and showsModels false it is still in effect. Without relayGiven the stored
// switch has no say.
bool ModelPicker::relayInEffect(const Inputs &inputs)
{
    return inputs.relayGiven && (inputs.relayOn || !inputs.showsModels);
}

// The order is fixed: the relay if given, then either one message or the models found. With
// neither relay nor models to show, the result is empty.
QList<ModelPicker::Entry> ModelPicker::entries(const OpenRouterModels &models, const QString &query,
                                               const Inputs &inputs)
{
    QList<Entry> shown;
    const bool relay = relayInEffect(inputs);
    if (inputs.relayGiven) {
        Entry entry;
        entry.kind = Entry::Kind::relay;
        entry.content.name = QStringLiteral("Velmora AI");
        entry.content.detail = tr("Model konta Velmora, bez własnego klucza");
        entry.content.trailing = tr("w planie");
        entry.content.symbol = QStringLiteral("sparkles");
        entry.content.isSelected = relay;
        shown.append(entry);
    }
    if (!inputs.showsModels)
        return shown;
    const QList<OpenRouterModel> found = models.search(query);
    if (found.isEmpty()) {
        Entry entry;
        entry.kind = Entry::Kind::message;
        // A loaded list means the query matched nothing. An empty one has not been fetched yet,
        // and only without a route does the text ask for a click, since a routed picker fetches
        // when it is shown.
        entry.message = !models.models().isEmpty() ? tr("Brak modeli pasujących do zapytania.")
                        : inputs.routed
                            ? tr("Lista modeli nie jest jeszcze pobrana.")
                            : tr("Lista modeli nie jest jeszcze pobrana. Kliknij tutaj, żeby ją "
                                 "pobrać z usługi AI.");
        shown.append(entry);
        return shown;
    }
    const QStringList &quick = OpenRouterModels::quickPickIDs();
    shown.reserve(shown.size() + found.size());
    for (const OpenRouterModel &model : found) {
        Entry entry;
        entry.kind = Entry::Kind::model;
        entry.id = model.id;
        entry.content.name = model.name;
        entry.content.detail = model.id;
        entry.content.detailIsID = true;
        entry.content.trailing =
            OpenRouterModels::displayPrice(model.promptPrice, model.completionPrice);
        if (quick.contains(model.id))
            entry.content.symbol = QStringLiteral("bolt.fill");
        // While the relay is in effect no model is marked, even though the settings still hold a
        // model id.
        entry.content.isSelected = !relay && model.id == inputs.selection;
        shown.append(std::move(entry));
    }
    return shown;
}

// Looks through the full list and not the search result, so typing a query never changes the name
// in the row. An id that is not in the list is shown as it is.
QString ModelPicker::selectionName(const OpenRouterModels &models, const Inputs &inputs)
{
    if (relayInEffect(inputs))
        return QStringLiteral("Velmora AI");
    for (const OpenRouterModel &model : models.models()) {
        if (model.id == inputs.selection)
            return model.name;
    }
    return inputs.selection;
}

// An empty list proves nothing about the stored id, so the warning waits until models are loaded;
// with the relay in effect the id is not used.
bool ModelPicker::showsUnavailable(const OpenRouterModels &models, const Inputs &inputs)
{
    return !relayInEffect(inputs) && !models.models().isEmpty() &&
           !models.isKnown(inputs.selection);
}

ModelPicker::ModelPicker(OpenRouterModels &models, AppSettings &settings, bool relayGiven,
                         bool showsModels, QWidget *parent)
    : QWidget(parent)
    , m_models(models)
    , m_settings(settings)
    , m_relayGiven(relayGiven)
    , m_showsModels(showsModels)
    , m_column(new QVBoxLayout(this))
    , m_search(new ToolSearchField(tr("Szukaj modelu (np. gemini, haiku)")))
    , m_error(new OptionalStatusLine(0))
    , m_entries(new ModelEntryList(this))
    , m_list(new QListView)
    , m_caption(new ToolCaption(tr("Inny model wybierzesz, gdy zapiszesz własny klucz API do AI.")))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);

    auto *below = new QWidget;
    auto *stack = new QVBoxLayout(below);
    stack->setContentsMargins(textInset, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(m_search);
    stack->addWidget(m_error);

    auto *card = new GlassSurfaceWidget(GlassSurfaceKind::card, GlassShape::roundedRectangle(18),
                                        std::nullopt, false);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(listInset, listInset, listInset, listInset);
    m_list->setModel(m_entries);
    m_list->setItemDelegate(new ModelEntryDelegate(*m_entries, *this, m_list));
    // A fade step changes only how rows are painted, so the viewport is repainted and the entries
    // are left alone.
    connect(&m_fade, &SelectionFade::changed, m_list->viewport(), qOverload<>(&QWidget::update));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->viewport()->setAutoFillBackground(false);
    // Its scroll bar is the window's (GlassChrome).
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(false);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(tr("Modele AI"));
    cardColumn->addWidget(m_list);
    stack->addWidget(card);
    stack->addWidget(m_caption);
    m_column->addWidget(below);

    // Focus in the search field and a click on the list are the two signs of interest that
    // eventFilter turns into open.
    m_search->field()->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { choose(index.row()); });
    connect(m_search, &ToolSearchField::textChanged, this, [this](const QString &text) {
        m_query = text;
        sync();
    });
    connect(&m_models, &OpenRouterModels::modelsChanged, this, &ModelPicker::sync);
    // The loading state shows only in the row's spinner or button. Rebuilding just the row spares
    // the list a reset, which a full sync would cause.
    connect(&m_models, &OpenRouterModels::isLoadingChanged, this, &ModelPicker::rebuildRow);
    connect(&m_models, &OpenRouterModels::errorMessageChanged, this, &ModelPicker::sync);
    connect(&m_settings, &AppSettings::aiModelChanged, this, &ModelPicker::sync);
    connect(&m_settings, &AppSettings::aiVelmoraChanged, this, &ModelPicker::sync);
    sync();
}

ModelPicker::Inputs ModelPicker::inputs() const
{
    // Filled by position, so the order here must follow that of Inputs.
    return {m_relayGiven, m_settings.aiVelmora(), m_showsModels, m_settings.aiModel(), m_routed};
}

const QList<ModelPicker::Entry> &ModelPicker::shownEntries() const
{
    return m_entries->entries();
}

void ModelPicker::setAvailability(bool relayGiven, bool showsModels)
{
    if (relayGiven == m_relayGiven && showsModels == m_showsModels)
        return;
    m_relayGiven = relayGiven;
    m_showsModels = showsModels;
    sync();
}

void ModelPicker::setRouted(bool routed)
{
    if (routed == m_routed)
        return;
    m_routed = routed;
    // Runs before the fetch because the text for an unfetched list depends on the route.
    sync();
    // A hidden picker fetches nothing now; showEvent does it when the picker appears.
    if (routed && isVisible())
        refresh(false);
}

// Fetches only when there is nothing to show and no fetch is running, so repeated focus and clicks
// cost nothing. It does not look at the route: here the user has asked.
void ModelPicker::open()
{
    if (m_models.models().isEmpty() && !m_models.isLoading())
        refresh(false);
}

void ModelPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Without a route nothing goes online until the user asks.
    if (m_routed)
        refresh(false);
}

bool ModelPicker::eventFilter(QObject *watched, QEvent *event)
{
    // A release anywhere on the list counts, the message row included, which is how its "click
    // here" works. The event is then passed on, so the field and the view still handle it.
    if (event->type() == QEvent::FocusIn ||
        (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease))
        open();
    return QWidget::eventFilter(watched, event);
}

void ModelPicker::refresh(bool force)
{
    // The task holds the model list and not the picker, so a refresh can end after the picker is
    // gone.
    detachTask([&models = m_models, force] { return models.refresh(force); });
}

void ModelPicker::choose(int index)
{
    if (index < 0 || index >= shownEntries().size())
        return;
    // A copy, not a reference: the setters below signal a change that runs sync, and that replaces
    // the list this entry comes from.
    const Entry entry = shownEntries().at(index);
    switch (entry.kind) {
    case Entry::Kind::relay:
        m_settings.setAiVelmora(true);
        break;
    case Entry::Kind::model:
        // The model is stored before the relay is switched off; the other way round, the previous
        // model would be in effect between the two writes. If no relay is given, its switch is
        // left as it was.
        m_settings.setAiModel(entry.id);
        if (m_relayGiven)
            m_settings.setAiVelmora(false);
        break;
    case Entry::Kind::message:
        break;
    }
}

QString ModelPicker::selectionKey(const Entry &entry)
{
    // Model ids have a slash; the relay's key cannot be one.
    return entry.kind == Entry::Kind::relay ? QStringLiteral("relay") : entry.id;
}

double ModelPicker::selectionWeight(const Entry &entry) const
{
    return entry.kind == Entry::Kind::message ? 0 : m_fade.weight(selectionKey(entry));
}

// Brings all widgets in line with the settings and the model list. The entries come first, because
// the height, the selection and the fade below are read from them.
void ModelPicker::sync()
{
    const Inputs in = inputs();
    m_entries->setEntries(entries(m_models, m_query, in));
    m_search->setVisible(m_showsModels);
    m_error->setStatus(
        m_showsModels && m_models.errorMessage()
            ? std::optional(InlineStatus{*m_models.errorMessage(), InlineStatus::Tone::error})
            : std::nullopt);
    m_caption->setVisible(!m_showsModels);
    // The limits are for the whole card, so its two margins come off: 250 - 12 leaves 238 for the
    // list with models, and 70 - 12 leaves 58 without.
    const int tallest = (m_showsModels ? 250 : 70) - 2 * listInset;
    int content = 0;
    // Stops once the limit is reached, so a long list measures only its first rows. A lone message
    // adds up to 46, below 238, and the list shrinks to it.
    for (int row = 0; row < m_entries->rowCount() && content < tallest; ++row)
        content += m_list->sizeHintForRow(row);
    m_list->setFixedHeight(std::min(content, tallest));
    QString selected; // no entry: the mark leaves the list
    for (int row = 0; row < shownEntries().size(); ++row) {
        if (shownEntries().at(row).content.isSelected) {
            selected = selectionKey(shownEntries().at(row));
            // The view's own selection follows the painted mark, which keeps it right for keyboard
            // and accessibility use after the reset.
            m_list->selectionModel()->select(m_entries->index(row),
                                             QItemSelectionModel::ClearAndSelect);
            break;
        }
    }
    m_fade.select(selected);
    rebuildRow();
}

void ModelPicker::rebuildRow()
{
    const Inputs in = inputs();
    auto *trailing = new QWidget;
    auto *group = new QHBoxLayout(trailing);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    if (showsUnavailable(m_models, in))
        group->addWidget(new GlassBadge(tr("Model niedostępny"), QStringLiteral("exclamationmark"),
                                        GlassBadge::Tone::danger),
                         0, Qt::AlignVCenter);
    if (m_models.isLoading()) {
        auto *frame = new QWidget;
        // The same 30 by 30 as the refresh button it stands in for, so the row does not shift when
        // loading starts or ends.
        frame->setFixedSize(30, 30);
        auto *center = new QHBoxLayout(frame);
        center->setContentsMargins(0, 0, 0, 0);
        center->addWidget(new ToolSpinner(14), 0, Qt::AlignCenter);
        group->addWidget(frame);
    } else {
        auto *button =
            new ToolIconButton(QStringLiteral("arrow.clockwise"), tr("Odśwież listę modeli"), 30);
        // Only this button forces a refresh; showing, focusing and routing pass false.
        connect(button, &QAbstractButton::clicked, this, [this] { refresh(true); });
        group->addWidget(button);
    }
    auto *row = new GlassRow(tr("Model"), selectionName(m_models, in), QStringLiteral("brain"),
                             false, trailing, this);
    PageLayout::replace(m_column, m_row, row);
}
