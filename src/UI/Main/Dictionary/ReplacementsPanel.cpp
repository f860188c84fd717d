/*
 * Keeps an on-screen list of dictionary rules in step with the store and adds new rules from a
 * form under it. add() hands the typed text to the store, and the store's dataChanged signal runs
 * follow(), which makes, updates or sends away rows. withLeaving() then works out the order on
 * screen and layOut() rebuilds the column. A row whose rule is gone stays in m_shown until its
 * exit ends and dropLeaving() takes it out, while m_rows and m_order hold only rows with a stored
 * rule.
 */
#include "UI/Main/Dictionary/ReplacementsPanel.h"

#include "Text/DictionaryStore.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/Dictionary/PanelParts.h"
#include "UI/Main/Dictionary/ReplacementRow.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolCaption.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A column's content in a frame whose own width never widens the column:
// the two text columns split what is left in equal halves.
class ColumnFrame : public QWidget
{
public:
    using QWidget::QWidget;
    // A preferred width of 0 leaves the column width to the layout's stretch factors, so long text
    // cannot push the arrow out of line. Both hints read layout(), so a layout has to be set
    // before the frame is measured.
    QSize sizeHint() const override { return {0, layout()->sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, layout()->minimumSize().height()}; }
};

// Without an alignment the content fills the frame, as a text field should; with Qt::AlignRight it
// keeps its own width, centred vertically. Null content still gives a frame, so an empty column
// holds its place.
QWidget *replacementsColumn(QWidget *content, Qt::Alignment alignment)
{
    auto *frame = new ColumnFrame;
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content, 1, alignment ? alignment | Qt::AlignVCenter : alignment);
    return frame;
}

GlassLabel *headerText(const QString &text)
{
    auto *label = new GlassLabel(text, GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                                 GlassColor::textTertiary);
    label->setSingleLine(Qt::ElideRight);
    return label;
}

} // namespace

// The fixed parts take 24 + 96 points and three gaps of 12, 156 in all; at a width of 756 the two
// stretching columns get 300 each.
ReplacementColumns::ReplacementColumns(QWidget *heard, QWidget *target, QWidget *actions,
                                       bool showsArrow, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(replacementsColumn(heard, {}), 1);
    // The slot is added even without an arrow, otherwise the header's second column would start
    // further left than the form's.
    auto *arrow = new QWidget;
    arrow->setFixedWidth(arrowWidth);
    auto *arrowLayout = new QHBoxLayout(arrow);
    arrowLayout->setContentsMargins(0, 0, 0, 0);
    if (showsArrow) {
        auto *symbol =
            new GlassSymbolView(QStringLiteral("arrow.right"), 12, GlassColor::textTertiary);
        arrowLayout->addWidget(symbol, 0, Qt::AlignCenter);
    }
    row->addWidget(arrow);
    row->addWidget(replacementsColumn(target, {}), 1);
    QWidget *actionsFrame = replacementsColumn(actions, Qt::AlignRight);
    actionsFrame->setFixedWidth(actionsWidth);
    row->addWidget(actionsFrame);
}

ReplacementsPanel::ReplacementsPanel(DictionaryStore &dictionary, QWidget *parent)
    : GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 14}, parent)
    , m_dictionary(dictionary)
    , m_badge(new CountBadge)
    , m_listSlot(new QVBoxLayout)
    , m_triggers(new GlassTextField(tr("np. vel mora, welmora")))
    , m_replacement(new GlassTextField(tr("np. Velmora")))
    , m_add(new GlassButton(tr("Dodaj"), QStringLiteral("plus"),
                            GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral)))
    , m_addError(new OptionalStatusLine(0))
{
    addRow(
        new GlassSectionHeader(tr("Zamiany"), QStringLiteral("arrow.left.arrow.right"), m_badge));
    addRow(new ToolCaption(
        tr("Gdy silnik usłyszy jedno z wyrażeń po lewej, w tekście pojawi się wersja po prawej. "
           "Kilka wariantów oddziel przecinkami. To jedyny sposób, aby model lokalny poprawnie "
           "pisał nazwy własne.")));
    m_listSlot->setContentsMargins(0, 0, 0, 0);
    addRow(m_listSlot);
    addRow(new ReplacementColumns(m_triggers, m_replacement, m_add, true));
    addRow(m_addError);

    // Named as a rule's own fields are; the examples are only placeholders.
    m_triggers->setAccessibleName(tr("Usłyszane"));
    m_replacement->setAccessibleName(tr("Zamiana"));
    connect(m_triggers, &QLineEdit::returnPressed, this, &ReplacementsPanel::add);
    connect(m_replacement, &QLineEdit::returnPressed, this, &ReplacementsPanel::add);
    connect(m_add, &QAbstractButton::clicked, this, &ReplacementsPanel::add);
    connect(&m_dictionary, &DictionaryStore::dataChanged, this, &ReplacementsPanel::follow);
    follow();
}

// Splits "vel mora, , welmora" into "vel mora", "" and "welmora"; spaces inside a piece stay.
// Empty text gives one empty piece, so the result is never an empty list.
QStringList ReplacementsPanel::splitTriggers(const QString &text)
{
    QStringList pieces;
    for (const QString &piece : text.split(QLatin1Char(',')))
        pieces.append(piece.trimmed());
    return pieces;
}

void ReplacementsPanel::add()
{
    ReplacementRule rule;
    rule.triggers = splitTriggers(m_triggers->text());
    rule.replacement = m_replacement->text();
    // No message means the store took the rule, and the status line then drops an older error. On
    // refusal both fields keep their text so that it can be corrected.
    const std::optional<QString> message = m_dictionary.upsert(rule);
    m_addError->setStatus(message
                              ? std::optional<InlineStatus>({*message, InlineStatus::Tone::error})
                              : std::nullopt);
    if (!message) {
        m_triggers->clear();
        m_replacement->clear();
    }
}

void ReplacementsPanel::follow()
{
    const QList<ReplacementRule> &rules = m_dictionary.data().replacements;
    m_badge->setCount(rules.size());

    if (rules.isEmpty() != bool(m_empty)) {
        if (m_empty) {
            m_empty->hide();
            m_empty->deleteLater();
            m_empty = nullptr;
        } else {
            m_empty = PanelParts::emptyLine(tr("Brak reguł. Dodaj pierwszą poniżej."));
            m_listSlot->addWidget(m_empty);
        }
    }
    if (!m_list) {
        m_list = new QWidget;
        auto *stack = new QVBoxLayout(m_list);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        auto *header = new ReplacementColumns(headerText(tr("Usłyszane")),
                                              headerText(tr("Zamiana na")), nullptr, false);
        stack->addWidget(header);
        stack->addSpacing(6);
        m_rowsColumn = new QVBoxLayout;
        m_rowsColumn->setSpacing(0);
        stack->addLayout(m_rowsColumn);
        m_listSlot->addWidget(m_list);
    }
    // Rows are kept by the rule's id, so an open editor survives other
    // rules coming and going.
    QHash<QUuid, ReplacementRow *> kept;
    QList<ReplacementRow *> order;
    QList<ReplacementRow *> fresh;
    for (const ReplacementRule &rule : rules) {
        // take() removes from m_rows each row that still has a rule; what remains after the loop
        // has to leave.
        ReplacementRow *row = m_rows.take(rule.id);
        if (row) {
            row->setRule(rule);
        } else {
            row = new ReplacementRow(rule, m_dictionary);
            fresh.append(row);
        }
        kept.insert(rule.id, row);
        order.append(row);
    }
    const QList<ReplacementRow *> leaving = m_rows.values();
    m_rows = kept;
    m_order = order;
    layOut(withLeaving(order, leaving));
    // Springs run only on screen, so after the rows are shown; a row
    // leaving with nothing to move goes at once.
    for (ReplacementRow *row : std::as_const(fresh))
        row->appear();
    // disappear() may call back before it returns, and dropLeaving() then replaces m_shown; this
    // loop walks its own list, so it is not disturbed.
    for (ReplacementRow *row : leaving)
        row->disappear([this, row] { dropLeaving(row); });
}

// With A, B, C shown and B's rule gone, order is A, C and the result A, B, C. Rows still on their
// way out from an earlier change are found by isLeaving(), since they are no longer in m_rows and
// so not in leaving. A leaving row with no shown row before it goes to the front.
QList<ReplacementRow *> ReplacementsPanel::withLeaving(const QList<ReplacementRow *> &order,
                                                       const QList<ReplacementRow *> &leaving) const
{
    QList<ReplacementRow *> shown = order;
    ReplacementRow *previous = nullptr;
    for (ReplacementRow *row : m_shown) {
        if (row->isLeaving() || leaving.contains(row)) {
            shown.insert(previous ? shown.indexOf(previous) + 1 : 0, row);
        }
        if (shown.contains(row))
            previous = row;
    }
    return shown;
}

// deleteLater() is used because the call comes from the row's own callback, so the row must
// outlive it; hiding it first takes it off the screen without waiting for the event loop.
void ReplacementsPanel::dropLeaving(ReplacementRow *row)
{
    QList<ReplacementRow *> shown = m_shown;
    shown.removeOne(row);
    row->hide();
    row->deleteLater();
    layOut(shown);
}

void ReplacementsPanel::layOut(const QList<ReplacementRow *> &shown)
{
    // Set before the early return: with no rules at the start, shown equals the empty m_shown, and
    // the header would otherwise stay visible.
    m_list->setVisible(!shown.isEmpty());
    if (shown == m_shown)
        return;
    m_shown = shown;
    // takeAt() hands over just the layout item; deleting it leaves the row widget alive, with any
    // open editor.
    while (QLayoutItem *item = m_rowsColumn->takeAt(0))
        delete item;
    for (QWidget *separator : std::as_const(m_separators)) {
        separator->hide();
        separator->deleteLater();
    }
    m_separators.clear();
    for (ReplacementRow *row : std::as_const(m_shown)) {
        if (row != m_shown.constFirst()) {
            auto *separator = new GlassRowSeparator(0);
            m_separators.append(separator);
            m_rowsColumn->addWidget(separator);
        }
        m_rowsColumn->addWidget(row);
        row->show();
    }
}
