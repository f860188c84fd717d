#include "UI/Recorder/RecorderRows.h"

#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRowValue.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The recorder's menus are dark whatever the desktop's theme.
const char *darkMenuStyle()
{
    return "QMenu { background: #1d2b2f; color: rgba(255,255,255,0.95);"
           " border: 1px solid rgba(255,255,255,0.14); border-radius: 8px; padding: 4px; }"
           "QMenu::item { padding: 4px 22px 4px 26px; border-radius: 5px; }"
           "QMenu::item:selected { background: rgba(159,230,220,0.28); }"
           "QMenu::separator { height: 1px; background: rgba(255,255,255,0.14);"
           " margin: 4px 6px; }"
           "QMenu::indicator { width: 0px; height: 0px; }";
}

// The check mark and the item's symbol side by side, so a checked item
// keeps its symbol (a menu style shows one or the other).
QIcon menuIcon(const RecorderMenuItem &item)
{
    constexpr int box = 14;
    constexpr double dpr = 2.0;
    const int width = item.systemImage ? 2 * box + 4 : box;
    QPixmap pixmap(QSize(width, box) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (item.isChecked)
        GlassSymbols::paint(painter, QStringLiteral("checkmark"), QRectF(0, 0, box, box), 12,
                            GlassColor::textPrimary);
    if (item.systemImage) {
        const QString symbol = GlassSymbols::hasIcon(*item.systemImage)
                                   ? *item.systemImage
                                   : QStringLiteral("wand.and.stars");
        GlassSymbols::paint(painter, symbol, QRectF(box + 4, 0, box, box), 13, GlassColor::icon);
    }
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::On);
    icon.addPixmap(pixmap, QIcon::Active, QIcon::Off);
    icon.addPixmap(pixmap, QIcon::Active, QIcon::On);
    return icon;
}

} // namespace

RecorderRow::RecorderRow(const QString &title, std::optional<QString> subtitle,
                         const QString &systemImage, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_title(new GlassLabel(title, GlassFont::ui(13, QFont::Normal),
                             withOpacity(GlassColor::textPrimary, 0.85 * 0.95), this))
    , m_subtitle(new GlassLabel(subtitle.value_or(QString()), GlassFont::ui(11, QFont::Normal),
                                GlassColor::textSecondary, this))
    , m_trailing(trailing)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(12);
    auto *symbol = new GlassSymbolView(systemImage, 17, GlassColor::icon, this);
    symbol->setFixedWidth(28);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    text->setContentsMargins(0, 0, 0, 0);
    m_title->setSingleLine(Qt::ElideRight);
    m_title->setShadow(0.25);
    m_subtitle->setSingleLine(Qt::ElideRight);
    m_subtitle->setShadow(0.25);
    m_subtitle->setVisible(subtitle.has_value());
    text->addStretch();
    text->addWidget(m_title);
    text->addWidget(m_subtitle);
    text->addStretch();
    // The title gives way; the trailing value keeps its natural width.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addLayout(text, 1);
    if (trailing) {
        trailing->setParent(this);
        trailing->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    setFixedHeight(rowHeight);
    setAccessibleName(title);
}

void RecorderRow::setSubtitle(std::optional<QString> subtitle)
{
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
}

RecorderToggleRow::RecorderToggleRow(const QString &title, const QString &systemImage,
                                     std::function<bool()> read, std::function<void(bool)> write,
                                     QWidget *parent)
    : RecorderRow(title, std::nullopt, systemImage, new GlassSwitch({true}), parent)
    , m_switch(static_cast<GlassSwitch *>(trailing()))
    , m_read(std::move(read))
{
    m_switch->setAccessibleName(title);
    connect(m_switch, &QAbstractButton::toggled, this, [this, write = std::move(write)](bool on) {
        if (write && !m_refreshing)
            write(on);
    });
    refresh();
}

void RecorderToggleRow::refresh()
{
    const bool on = m_read && m_read();
    if (m_switch->isChecked() != on) {
        // The switch follows its own signal; only the write is held back.
        m_refreshing = true;
        m_switch->setChecked(on);
        m_refreshing = false;
    }
}

RecorderClosureMenuItem::RecorderClosureMenuItem(const QString &title,
                                                 std::function<void()> handler, QObject *parent)
    : QAction(title, parent)
    , m_handler(std::move(handler))
{
    connect(this, &QAction::triggered, this, &RecorderClosureMenuItem::fire);
}

void RecorderClosureMenuItem::fire()
{
    if (m_handler)
        m_handler();
}

RecorderMenuValue::RecorderMenuValue(const QString &label, Items items,
                                     std::function<void(bool)> setMenuOpen, QWidget *parent)
    : QAbstractButton(parent)
    , m_label(new GlassRowValue(QString(), GlassRowValue::Chevron::down, this))
    , m_items(std::move(items))
    , m_setMenuOpen(std::move(setMenuOpen))
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(label);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, &RecorderMenuValue::present);
}

void RecorderMenuValue::setValue(const QString &value)
{
    m_label->setText(value);
    setAccessibleDescription(value);
    updateGeometry();
}

QString RecorderMenuValue::value() const
{
    return m_label->text();
}

std::unique_ptr<QMenu> RecorderMenuValue::buildMenu(const QList<RecorderMenuItem> &items)
{
    auto menu = std::make_unique<QMenu>();
    menu->setStyleSheet(QString::fromLatin1(darkMenuStyle()));
    for (const RecorderMenuItem &item : items) {
        if (item.startsGroup && !menu->actions().isEmpty())
            menu->addSeparator();
        auto *entry = new RecorderClosureMenuItem(item.title, item.action, menu.get());
        entry->setCheckable(true);
        entry->setChecked(item.isChecked);
        entry->setIcon(menuIcon(item));
        entry->setIconVisibleInMenu(true);
        menu->addAction(entry);
    }
    return menu;
}

void RecorderMenuValue::present()
{
    std::unique_ptr<QMenu> menu = buildMenu(m_items ? m_items() : QList<RecorderMenuItem>{});
    if (m_setMenuOpen)
        m_setMenuOpen(true);
    if (menuShown) {
        QMenu *shown = menu.get();
        QTimer::singleShot(0, shown, [shown] {
            if (menuShown)
                menuShown(*shown);
        });
    }
    // 12 to the left of the pointer and 8 below it.
    menu->exec(QCursor::pos() + QPoint(-12, 8));
    if (m_setMenuOpen)
        m_setMenuOpen(false);
}

QSize RecorderMenuValue::sizeHint() const
{
    return m_label->sizeHint() + QSize(0, 12);
}

QSize RecorderMenuValue::minimumSizeHint() const
{
    return {48, sizeHint().height()};
}

void RecorderMenuValue::paintEvent(QPaintEvent *) {}

void RecorderMenuValue::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_label->setGeometry(rect().adjusted(0, 6, 0, -6));
}
