#include "UI/Main/Modes/AIModeRow.h"

#include "App/Base/AppLanguage.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Main/Modes/AIModeTexts.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace {

constexpr SpringParameters activeSpring{0.3, 0.82};
constexpr SpringParameters hoverSpring{0.22, 0.7};

// A button whose look is drawn by its children and its row.
class AreaButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override {}
};

// The trailing mark: the filled check of the active mode, a thin circle
// under the pointer.
class Mark : public QWidget
{
public:
    explicit Mark(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(26, 26);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setSymbol(const QString &symbol)
    {
        if (symbol != m_symbol) {
            m_symbol = symbol;
            update();
        }
    }
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_symbol.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        if (m_symbol == QLatin1String("circle")) {
            painter.setPen(QPen(GlassColor::textTertiary, 1.2));
            painter.drawEllipse(box.adjusted(1, 1, -1, -1));
            return;
        }
        QRadialGradient glow(box.center(), 13);
        glow.setColorAt(0.55, withOpacity(GlassColor::toggle, 0.5));
        glow.setColorAt(1, withOpacity(GlassColor::toggle, 0));
        painter.fillRect(rect(), glow);
        painter.setPen(Qt::NoPen);
        painter.setBrush(GlassColor::toggle);
        painter.drawEllipse(box);
        GlassSymbols::paint(painter, QStringLiteral("checkmark"), box.adjusted(3, 3, -3, -3), 11,
                            Qt::white);
    }

private:
    QString m_symbol;
};

// The round "Więcej" button with the ellipsis.
class MoreButton : public QAbstractButton
{
public:
    explicit MoreButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
        setToolTip(AIModeRow::tr("Więcej"));
    }
    void setEmphasis(bool hoveredOrActive, bool hovered)
    {
        m_bright = hoveredOrActive;
        m_hovered = hovered;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(whiteAt(m_hovered ? 0.18 : 0.14));
        painter.drawEllipse(box);
        GlassSurface::paintRim(painter, box, GlassShape::circle(), GlassColor::rim(0.32, 0.06));
        GlassSymbols::paint(painter, QStringLiteral("ellipsis"), box, 13,
                            whiteAt(m_bright ? 0.92 : 0.7));
    }
    bool hitButton(const QPoint &pos) const override
    {
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        return d.x() * d.x() + d.y() * d.y() <= 15.0 * 15.0;
    }

private:
    bool m_bright = false;
    bool m_hovered = false;
};

} // namespace

AIModeRow::AIModeRow(const AIMode &mode, Flags flags, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_flags(flags)
    , m_actions(std::move(actions))
    , m_active(new SpringValue(flags.isActive ? 1 : 0, activeSpring, this))
    , m_hover(new SpringValue(0, hoverSpring, this))
    , m_activate(new AreaButton(this))
    , m_name(new GlassLabel(QString(), GlassFont::ui(14, QFont::Normal), GlassColor::textPrimary))
    , m_limit(
          new GlassLabel(QString(), GlassFont::ui(12, QFont::Normal), GlassColor::textSecondary))
    , m_mark(new Mark(this))
    , m_more(new MoreButton(this))
{
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 10, 8);
    row->setSpacing(10);

    m_content = new QHBoxLayout(m_activate);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_name->setSingleLine(Qt::ElideRight);
    m_name->setShadow(0.25);
    m_limit->setSingleLine(Qt::ElideNone);
    m_limit->setShadow(0.25);
    m_details = new QHBoxLayout;
    m_details->setSpacing(8);
    m_details->addWidget(m_limit);
    m_details->addStretch();
    texts->addWidget(m_name);
    texts->addLayout(m_details);
    m_content->addSpacing(32); // the icon badge goes first (refresh)
    m_content->addLayout(texts, 1);
    m_content->addSpacing(8);
    m_content->addWidget(m_mark);
    m_activate->setCursor(Qt::PointingHandCursor);

    row->addWidget(m_activate, 1);
    row->addWidget(m_more);

    connect(m_activate, &QAbstractButton::clicked, this, [this] {
        if (m_actions.activate)
            m_actions.activate();
    });
    connect(m_more, &QAbstractButton::clicked, this,
            [this] { showMenu(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
    connect(m_active, &SpringValue::changed, this, qOverload<>(&QWidget::update));
    connect(m_hover, &SpringValue::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

void AIModeRow::setState(const AIMode &mode, Flags flags, Actions actions)
{
    m_mode = mode;
    m_flags = flags;
    m_actions = std::move(actions);
    refresh();
}

QString AIModeRow::markSymbol() const
{
    return static_cast<Mark *>(m_mark)->symbol();
}

QList<AIModeRow::MenuItem> AIModeRow::menuItems() const
{
    QList<MenuItem> items;
    if (!m_flags.isActive) {
        items.append(MenuItem{tr("Używaj tego trybu"), QStringLiteral("checkmark.circle"),
                              m_actions.activate});
        items.append(MenuItem{});
    }
    items.append(MenuItem{tr("Edytuj"), QStringLiteral("pencil"), m_actions.edit});
    items.append(
        MenuItem{tr("Duplikuj"), QStringLiteral("plus.square.on.square"), m_actions.duplicate});
    items.append(MenuItem{});
    items.append(MenuItem{tr("Przesuń wyżej"), QStringLiteral("arrow.up"), m_actions.moveUp,
                          m_flags.canMoveUp});
    items.append(MenuItem{tr("Przesuń niżej"), QStringLiteral("arrow.down"), m_actions.moveDown,
                          m_flags.canMoveDown});
    items.append(MenuItem{});
    items.append(
        MenuItem{tr("Usuń"), QStringLiteral("trash"), m_actions.remove, m_flags.canDelete, true});
    return items;
}

QMenu *AIModeRow::makeMenu(const QList<MenuItem> &items, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (const MenuItem &item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        const QColor color = item.destructive ? GlassColor::destructive : GlassColor::icon;
        QAction *action =
            menu->addAction(QIcon(GlassSymbols::pixmap(item.symbol, 14, color, 2)), item.title);
        action->setEnabled(item.enabled);
        const std::function<void()> run = item.action;
        // Runs after the menu has closed: the action may rebuild this row.
        QObject::connect(
            action, &QAction::triggered, parent,
            [run] {
                if (run)
                    run();
            },
            Qt::QueuedConnection);
    }
    return menu;
}

void AIModeRow::showMenu(const QPoint &globalPosition)
{
    QMenu *menu = makeMenu(menuItems(), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("Opcje trybu %1").arg(m_mode.name));
    menu->popup(globalPosition);
}

void AIModeRow::refresh()
{
    const bool active = m_flags.isActive;
    const QLocale locale = AppLocale::current();
    delete m_icon;
    m_icon = new GlassIconBadge(m_mode.symbol, 32,
                                active ? std::optional<QColor>(GlassColor::accent) : std::nullopt);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Replaces the placeholder spacing of the first slot.
    if (QLayoutItem *first = m_content->itemAt(0); first && first->spacerItem())
        delete m_content->takeAt(0);
    m_content->insertWidget(0, m_icon);

    m_name->setText(m_mode.name);
    m_name->setLabelFont(GlassFont::ui(14, active ? QFont::DemiBold : QFont::Normal));
    m_limit->setText(AIModeTexts::limitLabel(m_mode, locale));

    delete m_badge;
    m_badge = nullptr;
    if (AIModeTexts::showsKindBadge(m_mode, locale)) {
        m_badge = new GlassBadge(AIModeTexts::title(m_mode.kind),
                                 m_mode.kind == AIModeKind::cleanup
                                     ? QStringLiteral("checkmark.seal")
                                     : QStringLiteral("arrow.triangle.2.circlepath"),
                                 GlassBadge::Tone::neutral);
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_details->insertWidget(0, m_badge);
    }

    m_activate->setToolTip(active ? tr("Ten tryb jest używany przy dyktowaniu")
                                  : tr("Kliknij, aby używać tego trybu"));
    m_activate->setAccessibleName(m_mode.name);
    m_activate->setAccessibleDescription(
        AIModeTexts::title(m_mode.kind) + QStringLiteral(", ") +
        AIModeTexts::limitLabel(m_mode, locale) + QStringLiteral(". ") +
        (active ? tr("Aktywny tryb") : tr("Ustawia ten tryb jako aktywny")));
    m_more->setAccessibleName(tr("Opcje trybu %1").arg(m_mode.name));
    static_cast<Mark *>(m_mark)->setSymbol(active      ? QStringLiteral("checkmark.circle.fill")
                                           : m_hovered ? QStringLiteral("circle")
                                                       : QString());
    static_cast<MoreButton *>(m_more)->setEmphasis(m_hovered || active, m_hovered);
    m_active->setTarget(active ? 1 : 0);
}

void AIModeRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -3);
    const GlassShape shape = GlassShape::roundedRectangle(16);
    const double active = m_active->value();
    const double hover = m_hover->value() * (1 - active);
    if (active > 0) {
        // The shadow: black at 0.14, radius 6, 3 down.
        for (int ring = 3; ring >= 1; --ring) {
            painter.fillPath(
                shape.path(box.translated(0, 3).adjusted(-ring, -ring + 1, ring, ring)),
                blackAt(0.14 * active / 4));
        }
    }
    painter.fillPath(shape.path(box), whiteAt(0.18 * active + 0.06 * hover));
    if (active > 0) {
        RimGradient rim = GlassColor::rim(0.42 * active, 0.08 * active);
        GlassSurface::paintRim(painter, box, shape, rim);
    }
}

void AIModeRow::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    m_hover->setTarget(1);
    refresh();
}

void AIModeRow::leaveEvent(QEvent *)
{
    m_hovered = false;
    m_hover->setTarget(0);
    refresh();
}

void AIModeRow::contextMenuEvent(QContextMenuEvent *event)
{
    showMenu(event->globalPos());
}
