/*
 * Builds one or two text cards from a set of inputs and arranges them in columns or in a stack,
 * depending on the width. The inputs first become plain Card values, then each value becomes a
 * panel with a header and either selectable text or a spinner row. The layout makes the same
 * column decision when it measures and when it places, so the reported height matches the geometry
 * that follows.
 */
#include "UI/Main/History/HistoryVersionCards.h"

#include "UI/Glass/GlassCard.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/History/HistoryAIStatus.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolSpinner.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HistoryVersionCards", text);
}

constexpr double cornerRadius = 18;

// The AI card's accent outline, above the card's children.
class CardBorder : public QWidget
{
public:
    // The border is a child of the card, which owns it. It ignores the mouse so that the copy
    // button and the text selection beneath keep working, and it filters the card's events because
    // no layout resizes it.
    explicit CardBorder(QWidget *card)
        : QWidget(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        card->installEventFilter(this);
        setGeometry(card->rect());
        raise();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        // Returning false lets the card go on to handle its own resize.
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(withOpacity(GlassColor::accent, 0.45), 1);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset centres the 1-wide pen inside the widget; on the bare rectangle,
        // half of the stroke would be clipped at the edges.
        painter.drawPath(GlassShape::roundedRectangle(cornerRadius)
                             .path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

QWidget *makeCard(const HistoryVersionCards::Card &card,
                  const std::function<void(const QString &)> &onCopy, QWidget *parent)
{
    auto *panel = new GlassCard({GlassCard::Style::inset, 14, cornerRadius, 8}, parent);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    header->addWidget(new GlassSymbolView(
        card.systemImage, 11,
        card.isAI ? brightened(GlassColor::accent, 0.3) : GlassColor::textSecondary, panel));
    QFont titleFont = GlassFont::face(QStringLiteral("Inter-Regular"), 12);
    titleFont.setWeight(QFont::DemiBold);
    auto *title = new GlassLabel(card.title, titleFont, GlassColor::textSecondary, panel);
    title->setSingleLine(Qt::ElideRight);
    header->addWidget(title, 1);
    header->addSpacing(6);
    // Missing text and empty text differ: missing text gives the spinner row below, while an empty
    // string gives a text label but no copy button.
    if (card.text && !card.text->isEmpty()) {
        auto *copy = new ToolIconButton(QStringLiteral("doc.on.doc"), card.copyLabel, 24, panel);
        // The lambda holds its own copies of the callback and the text, since both references end
        // with this function's caller. The panel as context ends the connection when the panel is
        // destroyed.
        QObject::connect(copy, &QAbstractButton::clicked, panel,
                         [onCopy, text = *card.text] { onCopy(text); });
        header->addWidget(copy);
    }
    auto *headerBox = new QWidget(panel);
    headerBox->setMinimumHeight(24);
    headerBox->setLayout(header);
    panel->addRow(headerBox);
    if (card.text) {
        auto *body = new QLabel(*card.text, panel);
        // Plain text keeps a transcript that happens to contain markup from being rendered as rich
        // text.
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body->setFont(GlassFont::face(QStringLiteral("Inter-Regular"), 14));
        QPalette palette = body->palette();
        palette.setColor(QPalette::WindowText, GlassColor::textPrimary);
        body->setPalette(palette);
        body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        body->setObjectName(QStringLiteral("versionText"));
        panel->addRow(body);
    } else {
        auto *working = new QWidget(panel);
        auto *row = new QHBoxLayout(working);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new ToolSpinner(12, working));
        auto *label = new GlassLabel(tr("Przetwarzam przez AI..."),
                                     GlassFont::face(QStringLiteral("Inter-Regular"), 14),
                                     GlassColor::textSecondary, working);
        row->addWidget(label, 1);
        working->setAccessibleName(label->text());
        panel->addRow(working);
    }
    // The stretch takes up the spare height when a card is made as tall as its neighbour, so its
    // header and body stay at the top.
    panel->rows()->addStretch(1);
    // Columns share the tallest card's height: the card may grow past its hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    panel->setSizePolicy(policy);
    // Created after the other children, so that raising it puts the outline above them.
    if (card.isAI)
        new CardBorder(panel);
    return panel;
}

} // namespace

// MARK: layout

HistoryVersionLayout::HistoryVersionLayout(double minColumnWidth, double spacing, QWidget *parent)
    : QLayout(parent)
    , m_minColumnWidth(minColumnWidth)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// takeAt returns null once the list is empty, which ends the loop. Deleting an item frees the
// layout's wrapper, not the widget, which belongs to its parent.
HistoryVersionLayout::~HistoryVersionLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

std::optional<double> HistoryVersionLayout::columnWidth(double width, qsizetype count,
                                                        double minColumnWidth, double spacing)
{
    if (count < 2)
        return std::nullopt;
    // For two cards with a minimum of 250 and spacing of 10, a width of 510 gives columns of
    // exactly 250 and is accepted; 509 gives 249.5 and is stacked.
    const double column = (width - spacing * double(count - 1)) / double(count);
    if (column < minColumnWidth)
        return std::nullopt;
    return column;
}

std::optional<double> HistoryVersionLayout::columnWidth(double width) const
{
    return columnWidth(width, m_items.size(), m_minColumnWidth, m_spacing);
}

void HistoryVersionLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *HistoryVersionLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

// Wrapped text needs its height asked for at the real width; items without that dependency fall
// back to their hint.
int HistoryVersionLayout::itemHeight(QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

int HistoryVersionLayout::heightForWidth(int width) const
{
    if (m_items.isEmpty())
        return 0;
    // The column is floored just as in setGeometry, so text wraps the same way when measured and
    // when placed. Items of 80 and 120 give 120 side by side, but 210 stacked with a spacing of
    // 10.
    if (const auto column = columnWidth(width)) {
        int tallest = 0;
        for (QLayoutItem *item : m_items)
            tallest = std::max(tallest, itemHeight(item, int(std::floor(*column))));
        return tallest;
    }
    double total = m_spacing * double(m_items.size() - 1);
    for (QLayoutItem *item : m_items)
        total += itemHeight(item, width);
    return int(std::ceil(total));
}

// The width is that of the widest single item, not the sum of the columns. With two items and a
// widest hint of 300, a column would be 145, below a minimum of 250, so the hinted height is the
// stacked one.
QSize HistoryVersionLayout::sizeHint() const
{
    int width = 0;
    for (QLayoutItem *item : m_items)
        width = std::max(width, item->sizeHint().width());
    return {width, heightForWidth(width)};
}

QSize HistoryVersionLayout::minimumSize() const
{
    int width = 0;
    for (QLayoutItem *item : m_items)
        width = std::max(width, item->minimumSize().width());
    // Only the width is bound, to the widest item's minimum, so the layout can shrink to a single
    // column. The height is left to heightForWidth.
    return {width, 0};
}

void HistoryVersionLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (m_items.isEmpty())
        return;
    if (const auto column = columnWidth(rect.width())) {
        const int width = int(std::floor(*column));
        const int height = heightForWidth(rect.width());
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            // The position uses the unrounded column width, so rounding does not add up across
            // columns. At a width of 515 with spacing 10, the columns are 252.5: each item is 252
            // wide and the second starts at 263, ending at 515.
            const int x = rect.x() + int(std::lround(double(i) * (*column + m_spacing)));
            m_items[i]->setGeometry(QRect(x, rect.y(), width, height));
        }
        return;
    }
    double y = rect.y();
    for (QLayoutItem *item : m_items) {
        const int height = itemHeight(item, rect.width());
        item->setGeometry(QRect(rect.x(), int(std::lround(y)), rect.width(), height));
        y += height + m_spacing;
    }
}

// MARK: cards

QList<HistoryVersionCards::Card> HistoryVersionCards::cards(const Inputs &inputs)
{
    QList<Card> list{{tr("Oryginał"), QStringLiteral("waveform"), inputs.original,
                      tr("Kopiuj oryginał"), false}};
    // A running mode wins over an AI text that already exists: the second card then has no text,
    // which makes makeCard show the spinner. With neither a running mode nor an AI text, only the
    // original's card is returned.
    if (inputs.processingMode) {
        list.append({tr("Po AI · %1").arg(*inputs.processingMode), inputs.aiModeSymbol,
                     std::nullopt, tr("Kopiuj wersję AI"), true});
    } else if (inputs.aiText) {
        const QString title =
            inputs.aiModeName ? tr("Po AI · %1").arg(*inputs.aiModeName) : tr("Po AI");
        list.append({title, inputs.aiModeSymbol, inputs.aiText, tr("Kopiuj wersję AI"), true});
    }
    return list;
}

HistoryVersionCards::HistoryVersionCards(const Inputs &inputs,
                                         std::function<void(const QString &)> onCopy,
                                         QWidget *parent)
    : QWidget(parent)
    , m_layout(new HistoryVersionLayout(250, 10, this))
{
    for (const Card &card : cards(inputs))
        m_layout->addWidget(makeCard(card, onCopy, this));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}
