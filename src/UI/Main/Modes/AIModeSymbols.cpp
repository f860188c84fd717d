#include "UI/Main/Modes/AIModeSymbols.h"

#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPainter>

namespace {

struct Entry
{
    const char *symbol;
    const char *label;
};

constexpr Entry entries[] = {
    {"sparkles", QT_TRANSLATE_NOOP("AIModeSymbols", "Iskry")},
    {"wand.and.stars", QT_TRANSLATE_NOOP("AIModeSymbols", "Różdżka")},
    {"globe", QT_TRANSLATE_NOOP("AIModeSymbols", "Globus")},
    {"character.bubble", QT_TRANSLATE_NOOP("AIModeSymbols", "Litera w dymku")},
    {"list.bullet.indent", QT_TRANSLATE_NOOP("AIModeSymbols", "Lista")},
    {"checklist", QT_TRANSLATE_NOOP("AIModeSymbols", "Lista zadań")},
    {"envelope", QT_TRANSLATE_NOOP("AIModeSymbols", "Koperta")},
    {"text.bubble", QT_TRANSLATE_NOOP("AIModeSymbols", "Dymek")},
    {"doc.text", QT_TRANSLATE_NOOP("AIModeSymbols", "Dokument")},
    {"pencil.line", QT_TRANSLATE_NOOP("AIModeSymbols", "Ołówek")},
    {"text.quote", QT_TRANSLATE_NOOP("AIModeSymbols", "Cytat")},
    {"lightbulb", QT_TRANSLATE_NOOP("AIModeSymbols", "Żarówka")},
    {"briefcase", QT_TRANSLATE_NOOP("AIModeSymbols", "Teczka")},
    {"person.2", QT_TRANSLATE_NOOP("AIModeSymbols", "Osoby")},
    {"calendar", QT_TRANSLATE_NOOP("AIModeSymbols", "Kalendarz")},
    {"bubble.left.and.bubble.right", QT_TRANSLATE_NOOP("AIModeSymbols", "Rozmowa")},
};

} // namespace

namespace AIModeSymbols {

QStringList table()
{
    QStringList symbols;
    for (const Entry &entry : entries)
        symbols.append(QString::fromLatin1(entry.symbol));
    return symbols;
}

QStringList options(const QString &symbol)
{
    QStringList symbols = table();
    if (!symbol.isEmpty() && !symbols.contains(symbol))
        symbols.prepend(symbol);
    return symbols;
}

QString label(const QString &symbol)
{
    for (const Entry &entry : entries) {
        if (symbol == QLatin1String(entry.symbol))
            return QCoreApplication::translate("AIModeSymbols", entry.label);
    }
    return QCoreApplication::translate("AIModeSymbols", "Ikona");
}

} // namespace AIModeSymbols

AIModeSymbolCell::AIModeSymbolCell(const QString &symbol, bool isSelected, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_selected(isSelected)
    , m_hover(new SpringValue(0, kitSpring, this))
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setToolTip(AIModeSymbols::label(symbol));
    setAccessibleName(AIModeSymbols::label(symbol));
    setCheckable(false);
    connect(m_hover, &SpringValue::changed, this, qOverload<>(&QWidget::update));
}

void AIModeSymbolCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.85);
    const QRectF box(rect());
    const GlassShape shape = GlassShape::roundedRectangle(12);
    if (m_selected) {
        QRadialGradient glow(box.center(), side * 0.7);
        glow.setColorAt(0.5, withOpacity(GlassColor::accent, 0.45));
        glow.setColorAt(1, withOpacity(GlassColor::accent, 0));
        painter.fillRect(box, glow);
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, withOpacity(GlassColor::accent, 0.6));
        fill.setColorAt(1, withOpacity(GlassColor::accent, 0.38));
        painter.fillPath(shape.path(box), fill);
    } else {
        painter.fillPath(shape.path(box), whiteAt(0.06 + 0.08 * m_hover->value()));
    }
    GlassSurface::paintRim(painter, box, shape, GlassColor::rim(m_selected ? 0.55 : 0.22, 0.05));
    GlassSymbols::paint(painter, m_symbol, box, 16, whiteAt(m_selected ? 0.98 : 0.8));
}

void AIModeSymbolCell::enterEvent(QEnterEvent *)
{
    m_hover->setTarget(1);
}

void AIModeSymbolCell::leaveEvent(QEvent *)
{
    m_hover->setTarget(0);
}

AIModeSymbolGrid::AIModeSymbolGrid(const QString &selection, int columns, QWidget *parent)
    : QWidget(parent)
    , m_selection(selection)
    , m_columns(columns)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAccessibleName(tr("Ikona"));
    rebuild();
}

void AIModeSymbolGrid::setSelection(const QString &symbol)
{
    if (symbol == m_selection)
        return;
    m_selection = symbol;
    rebuild();
}

QList<AIModeSymbolCell *> AIModeSymbolGrid::cells() const
{
    QList<AIModeSymbolCell *> found;
    for (int i = 0; i < m_grid->count(); ++i)
        found.append(static_cast<AIModeSymbolCell *>(m_grid->itemAt(i)->widget()));
    return found;
}

void AIModeSymbolGrid::rebuild()
{
    // A cell may be the sender of the press that rebuilds the grid.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const QStringList symbols = AIModeSymbols::options(m_selection);
    for (int i = 0; i < symbols.size(); ++i) {
        auto *cell = new AIModeSymbolCell(symbols.at(i), symbols.at(i) == m_selection, this);
        connect(cell, &QAbstractButton::clicked, this, [this, symbol = symbols.at(i)] {
            setSelection(symbol);
            Q_EMIT selectionWritten(symbol);
        });
        m_grid->addWidget(cell, i / m_columns, i % m_columns);
    }
}
