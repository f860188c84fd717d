/*
 * Draws the window's navigation column and turns clicks, arrow keys and Ctrl+digit into page
 * changes. Input goes to select() on the item column, which passes it to the router; the router's
 * signal comes back through follow(), which marks the item and sends the pill to it, so a page
 * change made elsewhere takes the same path. The pill's place is a spring value counted in items
 * and turned into pixels at paint time. The same signal makes the sidebar replace its support
 * card.
 */
#include "UI/Main/MainSidebar.h"

#include "App/Base/AppLanguage.h"
#include "App/Settings/AppSettings.h"
#include "Support/Clock/LocalTimeZone.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPlainButton.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Main/MainRouter.h"
#include "UI/Onboarding/BrandWordmark.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int itemHeight = 38;
constexpr SpringParameters sidebarPillSpring{0.3, 0.82};

QFont itemFont(bool selected)
{
    return GlassFont::face(
        selected ? QStringLiteral("Inter-SemiBold") : QStringLiteral("Inter-Regular"), 14);
}

// The footer's link to the web site: the domain and an arrow.
class SiteLink : public QAbstractButton
{
public:
    explicit SiteLink(QWidget *parent)
        : QAbstractButton(parent)
        , m_font(GlassFont::face(QStringLiteral("Inter-Regular"), 12))
    {
        // The text is the host alone, without scheme or path; the address a click opens is worked
        // out separately, in the sidebar's click handler.
        setText(QUrl(SiteLinks::root()).host());
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text());
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(m_font);
        // The 4 is the gap and the 9 the arrow, the same numbers paintEvent() uses: a host 90 wide
        // gives a hint of 103, with the arrow drawn from 94 to 103. Change them together or the
        // arrow is cut off.
        return {metrics.horizontalAdvance(text()) + 4 + 9, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(m_font);
        painter.setPen(GlassColor::textSecondary);
        const QFontMetrics metrics(m_font);
        const int textWidth = metrics.horizontalAdvance(text());
        painter.drawText(QRect(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
        GlassSymbols::paint(painter, QStringLiteral("arrow.up.right"),
                            QRectF(textWidth + 4, (height() - 9) / 2.0, 9, 9), 9,
                            GlassColor::textSecondary);
    }

private:
    QFont m_font;
};

} // namespace

SidebarItem::SidebarItem(MainSection section, QWidget *parent)
    : QAbstractButton(parent)
    , m_section(section)
{
    setText(title(section));
    setAccessibleName(text());
    // QAbstractButton has its own use for the arrow keys, so an item holding the focus would keep
    // Up and Down from reaching the column.
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(itemHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize SidebarItem::sizeHint() const
{
    return {200, itemHeight};
}

void SidebarItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // A selected item gets no hover fill, since the column's pill already lies behind it.
    if (!m_selected && m_hovered)
        painter.fillPath(GlassShape::capsule().path(box), whiteAt(0.07));
    const QColor ink = m_selected ? GlassColor::textPrimary : whiteAt(0.78);
    GlassSymbols::paint(painter, symbol(m_section), QRectF(12, (height() - 15) / 2.0, 22, 15), 15,
                        ink,
                        m_selected ? GlassSymbols::Weight::medium : GlassSymbols::Weight::regular);
    painter.setFont(itemFont(m_selected));
    painter.setPen(ink);
    // Text starts at 46, past a 12 margin, the 22 wide symbol box and a gap of 12, and stops 12
    // short of the right edge. An item 208 wide leaves 150 for the title; a longer one is elided.
    const QRect textBox(12 + 22 + 12, 0, width() - 12 - 22 - 12 - 12, height());
    painter.drawText(
        textBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, textBox.width()));
}

void SidebarItem::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarItem::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Limits presses to the capsule, so a click in a corner of the rectangle outside the rounded shape
// does nothing. Hovering still follows the whole rectangle.
bool SidebarItem::hitButton(const QPoint &pos) const
{
    return GlassShape::capsule().path(rect()).contains(pos);
}

SidebarItemColumn::SidebarItemColumn(MainRouter &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_pillPosition(new SpringValue(0, sidebarPillSpring, this))
{
    setFocusPolicy(Qt::StrongFocus);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 0, 10, 0);
    stack->setSpacing(4);
    // Items are added in the order of allCases(), and their index in m_items is the unit the pill
    // position is counted in.
    for (const MainSection section : allCases<MainSection>()) {
        auto *item = new SidebarItem(section, this);
        // The column paints the pill from the items' geometry, so it has to hear when the layout
        // moves or resizes them.
        item->installEventFilter(this);
        connect(item, &QAbstractButton::clicked, this, [this, section] { select(section); });
        stack->addWidget(item);
        m_items.append(item);
    }
    connect(m_pillPosition, &SpringValue::changed, this, qOverload<>(&QWidget::update));
    connect(&m_router, &MainRouter::selectionChanged, this,
            [this](MainSection section) { follow(section, true); });
    // Places the pill on the current page at once, as the router signals changes but not its
    // starting value.
    follow(m_router.selection(), false);
}

// Falls back to 0 for a page with no item, so callers can use the result as an index into m_items
// without a check.
int SidebarItemColumn::position(MainSection section) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i]->section() == section)
            return i;
    return 0;
}

// Brings the items and the pill in line with the router's page. The pill jumps instead of sliding
// when the change is not animated, motion is reduced or the column is hidden, so that showing the
// window later does not reveal a slide still under way.
void SidebarItemColumn::follow(MainSection section, bool animated)
{
    for (SidebarItem *item : std::as_const(m_items))
        item->setSelected(item->section() == section);
    const bool moves = animated && !GlassEnvironment::of(this).reduceMotion() && isVisible();
    m_pillPosition->setTarget(position(section), moves);
    update();
    announceSelected();
}

void SidebarItemColumn::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // After the column's own focus notice, which follows this event.
    QTimer::singleShot(0, this, &SidebarItemColumn::announceSelected);
}

void SidebarItemColumn::announceSelected()
{
    // Without the focus here, the notice would draw a screen reader away from the widget the user
    // is really in.
    if (!hasFocus() || !QAccessible::isActive())
        return;
    QAccessibleEvent focus(m_items[position(m_router.selection())], QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

// Interpolates between the tops of the two items around the spring's value. With items 38 high and
// 4 apart, a value of 1.25 lies between tops 42 and 84, which gives 42 + 42 * 0.25 = 52.5. The
// clamp keeps a spring that overshoots either end from indexing past the list, and it needs at
// least one item.
QRectF SidebarItemColumn::pillRect() const
{
    // The pill springs along the item positions, not pixels: wherever a
    // resize puts the items, it comes to rest on the selected one.
    const double at = std::clamp(m_pillPosition->value(), 0.0, double(m_items.size() - 1));
    const int below = int(std::floor(at));
    // On the last item both indexes are the same, so the pill stays at that item's top.
    const int above = std::min(below + 1, int(m_items.size()) - 1);
    const QRect from = m_items[below]->geometry();
    const double top = from.top() + (m_items[above]->geometry().top() - from.top()) * (at - below);
    return {double(from.left()), top, double(from.width()), double(itemHeight)};
}

bool SidebarItemColumn::isPillMoving() const
{
    return m_pillPosition->isMoving();
}

// Changes the router alone; items and pill follow when its signal arrives, so nothing here may
// mark the selection directly.
void SidebarItemColumn::select(MainSection section)
{
    if (section == m_router.selection())
        return;
    m_router.select(section);
}

void SidebarItemColumn::move(int step)
{
    const MainSection next = MainSidebar::moved(m_router.selection(), step);
    select(next);
}

void SidebarItemColumn::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        move(event->key() == Qt::Key_Up ? -1 : 1);
        // Accepted even at the ends, where the page stays the same, so that the key does not
        // travel on to a parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Watches without consuming: the items still get their events.
bool SidebarItemColumn::eventFilter(QObject *watched, QEvent *event)
{
    // The pill is drawn where the items are now.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        update();
    return QWidget::eventFilter(watched, event);
}

void SidebarItemColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = pillRect();
    const GlassShape shape = GlassShape::capsule();
    // Shadow, fill and rim go down in this order, each over the last. The items are child widgets
    // and paint after the column, which puts their text on top of the pill.
    GlassSurface::paintShadow(painter, pill, shape, {blackAt(0.16), 6, 3});
    painter.fillPath(shape.path(pill), whiteAt(0.20));
    GlassSurface::paintRim(painter, pill, shape, GlassColor::rim(0.5, 0.08));
}

MainSidebar::MainSidebar(AppSettings &settings, MainRouter &router, SupportCard::OpenUrl openUrl,
                         QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_router(router)
    , m_openUrl(std::move(openUrl))
{
    setFixedWidth(columnWidth);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *brand = new QHBoxLayout;
    brand->setContentsMargins(20, 16, 20, 8);
    brand->addWidget(new BrandWordmark(28, this));
    brand->addStretch(1);
    stack->addLayout(brand);
    stack->addSpacerItem(new QSpacerItem(0, 16, QSizePolicy::Minimum, QSizePolicy::Preferred));

    m_column = new SidebarItemColumn(router, this);
    stack->addWidget(m_column);
    stack->addStretch(1);
    // These two give way when the window is at its smallest: the pages'
    // list keeps its full height above the card.
    stack->addSpacerItem(new QSpacerItem(0, 16, QSizePolicy::Minimum, QSizePolicy::Preferred));

    // Stays empty until rebuildCard() at the end of the constructor, and keeps the card's place in
    // the column each time it is replaced.
    m_cardSlot = new QVBoxLayout;
    m_cardSlot->setContentsMargins(12, 0, 12, 14);
    stack->addLayout(m_cardSlot);

    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(18, 0, 18, 18);
    footer->setSpacing(12);
    footer->addWidget(new GlassRowSeparator(0, this));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    m_version = new GlassLabel(
        QCoreApplication::translate("MainSidebar", "Wersja %1").arg(version()),
        GlassFont::face(QStringLiteral("Inter-Regular"), 12), GlassColor::textTertiary, this);
    lines->addWidget(m_version);
    m_link = new SiteLink(this);
    connect(m_link, &QAbstractButton::clicked, this, [this] {
        // An empty callback makes the link do nothing. The language is read at the click, not when
        // the link is built.
        if (m_openUrl)
            m_openUrl(siteURL(AppLanguages::runningCode()));
    });
    lines->addWidget(m_link, 0, Qt::AlignLeft);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addLayout(lines, 1);
    m_menuButton = new GlassPlainButton(QStringLiteral("gearshape"), 14, GlassColor::textSecondary,
                                        {28, 28}, this);
    m_menuButton->setToolTip(QCoreApplication::translate("MainSidebar", "Menu aplikacji"));
    m_menuButton->setAccessibleName(m_menuButton->toolTip());
    m_menuButton->setObjectName(QStringLiteral("sidebar-menu"));
    m_footerMenu = new QMenu(this);
    connect(m_menuButton, &QAbstractButton::clicked, this, [this] {
        // Opens the menu upwards, since the button sits at the window's bottom: a menu 120 high
        // starts 124 above the button's top, which leaves a gap of 4.
        m_footerMenu->popup(m_menuButton->mapToGlobal(QPoint(0, 0)) -
                            QPoint(0, m_footerMenu->sizeHint().height() + 4));
    });
    m_menuButton->hide();
    bottom->addWidget(m_menuButton, 0, Qt::AlignBottom);
    footer->addLayout(bottom);
    stack->addLayout(footer);

    // Each page change makes a new card, so the time and zone the card is given are those of the
    // latest change.
    connect(&m_router, &MainRouter::selectionChanged, this, &MainSidebar::rebuildCard);
    // The opacity is read from the settings while painting, so a repaint is enough to show a new
    // value.
    connect(&m_settings, &AppSettings::panelSmokeChanged, this, qOverload<>(&QWidget::update));
    rebuildCard();
}

void MainSidebar::setFooterActions(const QList<QAction *> &actions)
{
    // Deletes just the actions the menu owns. Those passed in keep their owner, as addActions()
    // does not take them over, and may be passed again.
    m_footerMenu->clear();
    m_footerMenu->addActions(actions);
    m_menuButton->setVisible(!actions.isEmpty());
}

QAbstractButton *MainSidebar::footerMenuButton() const
{
    return m_menuButton;
}

void MainSidebar::installShortcuts(QWidget *window)
{
    const auto sections = allCases<MainSection>();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const MainSection section = sections[i];
        auto *shortcut =
            new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + int(i))), window);
        shortcut->setContext(Qt::WindowShortcut);
        // With the column as context the connection ends when the column is destroyed, though the
        // shortcut itself belongs to the window.
        connect(shortcut, &QShortcut::activated, m_column,
                [this, section] { m_column->select(section); });
    }
}

MainSection MainSidebar::moved(MainSection from, int step)
{
    const auto sections = allCases<MainSection>();
    const auto found = std::find(sections.begin(), sections.end(), from);
    if (found == sections.end())
        return from;
    // Signed arithmetic matters here: one step up from index 0 is -1, which clamps to 0, where an
    // unsigned value would wrap round to a huge index. One step down from index 7 gives 8, which
    // clamps to 7.
    const auto index = std::clamp<std::ptrdiff_t>((found - sections.begin()) + step, 0,
                                                  std::ptrdiff_t(sections.size()) - 1);
    return sections[std::size_t(index)];
}

QString MainSidebar::version()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("?") : version;
}

double MainSidebar::smokeOpacity(int panelSmoke)
{
    // The film keeps a base of 0.2 even without smoke: 0 gives 0.2, 30 gives 0.5 and 50 gives 0.7.
    return panelSmoke / 100.0 + 0.2;
}

QUrl MainSidebar::siteURL(const QString &languageCode)
{
    return QUrl(SiteLinks::url(QStringLiteral("/"), languageCode));
}

void MainSidebar::rebuildCard()
{
    if (m_card) {
        m_cardSlot->removeWidget(m_card);
        // Hidden at once because deletion waits for the event loop; until then the old card would
        // still show beside the new one. Waiting also protects a card whose own handler led to the
        // page change.
        m_card->hide();
        m_card->deleteLater();
    }
    m_card = new SupportCard(m_settings, QDateTime::currentDateTimeUtc(), localTimeZone(),
                             m_openUrl, this);
    m_cardSlot->addWidget(m_card);
}

void MainSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (GlassEnvironment::of(this).reduceTransparency()) {
        // One solid fill stands in for both translucent layers, so neither the material nor the
        // smoke setting affects this case.
        painter.fillRect(rect(), GlassColor::solidPanel);
    } else {
        painter.fillRect(rect(), GlassSurface::materialColor());
        painter.fillRect(rect(),
                         withOpacity(PevrinColor::abyss, smokeOpacity(m_settings.panelSmoke())));
    }
    // Drawn last, over either backdrop, in the column's last pixel at x = 227.
    painter.fillRect(QRect(columnWidth - 1, 0, 1, height()), whiteAt(0.14));
}
