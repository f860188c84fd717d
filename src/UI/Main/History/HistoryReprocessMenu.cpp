/*
 * Draws and drives a capsule button that opens a menu of AI modes and hands the picked one to a
 * callback. The modes and the processing flag are the state from outside; a change of either goes
 * through refresh(), which sets whether the button is enabled, the spinner and the size. A click
 * leads to popUp(), and a triggered menu item calls the callback with its mode. Running state is
 * not set by the pick: the owner has to call setProcessing() for the face to change to the
 * progress text.
 */
#include "UI/Main/History/HistoryReprocessMenu.h"

#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Glass/PopupPlacement.h"
#include "UI/Main/Tools/ToolSpinner.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

namespace {

constexpr int faceHeight = 32;
constexpr int margin = 12;
constexpr int gap = 8;
constexpr int sparklesSize = 14;
constexpr int chevronSize = 9;

QFont faceFont()
{
    return GlassFont::face(QStringLiteral("Inter-SemiBold"), 14);
}

QIcon modeIcon(const QString &symbol)
{
    constexpr double dpr = 2.0;
    QIcon icon;
    icon.addPixmap(GlassSymbols::pixmap(symbol, 14, GlassColor::icon, dpr));
    return icon;
}

} // namespace

HistoryReprocessMenu::HistoryReprocessMenu(QString title, QString helpText,
                                           std::function<void(const AIMode &)> onPick,
                                           QWidget *parent)
    : QAbstractButton(parent)
    , m_title(std::move(title))
    , m_onPick(std::move(onPick))
    , m_menu(new QMenu(this))
    , m_spinner(new ToolSpinner(12, this))
    , m_hover(new SpringValue(0, kitSpring, this))
{
    setToolTip(helpText);
    setAccessibleName(m_title);
    setAccessibleDescription(helpText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    m_spinner->hide();
    connect(this, &QAbstractButton::clicked, this, &HistoryReprocessMenu::popUp);
    connect(m_hover, &SpringValue::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

void HistoryReprocessMenu::setModes(QList<AIMode> modes)
{
    m_modes = std::move(modes);
    rebuildMenu();
    refresh();
}

void HistoryReprocessMenu::setProcessing(bool processing)
{
    if (m_processing == processing)
        return;
    m_processing = processing;
    // A menu still open from before would offer a second run while the first goes on, so it closes
    // with the change.
    if (processing)
        m_menu->hide();
    refresh();
}

bool HistoryReprocessMenu::isActive() const
{
    return isEnabled() && !m_processing;
}

double HistoryReprocessMenu::faceOpacity() const
{
    return isActive() ? 0.97 : 0.55;
}

double HistoryReprocessMenu::fillOpacity() const
{
    // The spring's value is clamped because it may pass its target on the way. At rest the fill is
    // 0.14, half way through the hover 0.16, and at most 0.18.
    return isActive() ? 0.14 + 0.04 * std::clamp(m_hover->value(), 0.0, 1.0) : 0.14;
}

void HistoryReprocessMenu::refresh()
{
    // The enclosing view may disable us too; only our own reasons are undone here.
    setEnabled(!m_processing && !m_modes.isEmpty());
    m_spinner->setVisible(m_processing);
    placeSpinner();
    // isActive() is false during a run, so enterEvent() won't raise the hover; a value left over
    // from before the run is dropped here.
    if (m_processing)
        m_hover->setTarget(0, false);
    // The hint differs between title and progress text and the size policy is Fixed, so the layout
    // has to ask again or the new face would be drawn at the old width.
    updateGeometry();
    update();
}

void HistoryReprocessMenu::rebuildMenu()
{
    m_menu->clear();
    for (const AIMode &mode : std::as_const(m_modes)) {
        // The name is the user's own: shown as written, never translated.
        QAction *action = m_menu->addAction(modeIcon(mode.symbol), mode.name);
        action->setData(mode.id);
        // The mode is captured by value: setModes() may replace the list while the action lives
        // on, and a reference into m_modes would dangle.
        connect(action, &QAction::triggered, this, [this, mode] {
            if (m_onPick)
                m_onPick(mode);
        });
    }
}

void HistoryReprocessMenu::popUp()
{
    if (!isActive() || m_modes.isEmpty())
        return;
    PopupPlacement::popUp(*m_menu, *this);
}

QSize HistoryReprocessMenu::sizeHint() const
{
    const QFontMetrics metrics(faceFont());
    // Must add up the same parts as paintEvent(). A title 100 wide gives 14 + 8 + 100 + 8 + 9 =
    // 139, and 163 with both margins.
    const int content =
        m_processing
            ? m_spinner->sizeHint().width() + gap + metrics.horizontalAdvance(tr("Przetwarzam..."))
            : sparklesSize + gap + metrics.horizontalAdvance(m_title) + gap + chevronSize;
    return {content + 2 * margin, faceHeight};
}

void HistoryReprocessMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const GlassShape capsule = GlassShape::capsule();
    painter.fillPath(capsule.path(bounds), whiteAt(fillOpacity()));
    GlassSurface::paintRim(painter, bounds, capsule, GlassColor::rim(0.32, 0.06));

    const QColor foreground = whiteAt(faceOpacity());
    painter.setFont(faceFont());
    painter.setPen(foreground);
    const QFontMetrics metrics(faceFont());
    double x = margin;
    const double middle = height() / 2.0;
    if (m_processing) {
        // The spinner is a child widget that paints itself at the left margin, so the text just
        // starts after it.
        x += m_spinner->sizeHint().width() + gap;
        painter.drawText(QRectF(x, 0, width() - x - margin, height()), Qt::AlignVCenter,
                         tr("Przetwarzam..."));
        return;
    }
    GlassSymbols::paint(painter, QStringLiteral("sparkles"),
                        QRectF(x, middle - sparklesSize / 2.0, sparklesSize, sparklesSize),
                        sparklesSize, foreground);
    x += sparklesSize + gap;
    const int titleWidth = metrics.horizontalAdvance(m_title);
    painter.drawText(QRectF(x, 0, titleWidth, height()), Qt::AlignVCenter, m_title);
    x += titleWidth + gap;
    GlassSymbols::paint(painter, QStringLiteral("chevron.down"),
                        QRectF(x, middle - chevronSize / 2.0, chevronSize, chevronSize),
                        chevronSize, whiteAt(0.7));
}

void HistoryReprocessMenu::placeSpinner()
{
    const QSize spinner = m_spinner->sizeHint();
    m_spinner->setGeometry(margin, (height() - spinner.height()) / 2, spinner.width(),
                           spinner.height());
}

void HistoryReprocessMenu::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placeSpinner();
}

void HistoryReprocessMenu::enterEvent(QEnterEvent *event)
{
    if (isActive())
        m_hover->setTarget(1);
    QAbstractButton::enterEvent(event);
}

void HistoryReprocessMenu::leaveEvent(QEvent *event)
{
    m_hover->setTarget(0);
    QAbstractButton::leaveEvent(event);
}

void HistoryReprocessMenu::changeEvent(QEvent *event)
{
    // A view that disables the button under the pointer may bring no leave event, so the hover is
    // cleared here as well.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_hover->setTarget(0, false);
    QAbstractButton::changeEvent(event);
}
