#include "UI/Recorder/ToastCenter.h"

#include "Audio/SoundCue.h"
#include "Platform/Logging/UILog.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/Panels/PanelTimers.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int badgeSize = 26;

const char *logName(Toast::Kind kind)
{
    switch (kind) {
    case Toast::Kind::info:
        return "info";
    case Toast::Kind::error:
        return "error";
    case Toast::Kind::action:
        return "action";
    }
    return "info";
}

QColor capsuleTint(Toast::Kind kind)
{
    return kind == Toast::Kind::error ? withOpacity(GlassColor::destructive, 0.22) : whiteAt(0.22);
}

} // namespace

void ToastModel::setToast(std::optional<Toast> toast)
{
    m_toast = std::move(toast);
    Q_EMIT changed();
}

ToastCapsule::ToastCapsule(const Toast &toast, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_kind(toast.kind)
    , m_onTap(std::move(onTap))
    , m_message(new GlassLabel(toast.message, GlassFont::ui(13, QFont::Medium),
                               GlassColor::textPrimary, this))
{
    setObjectName(QStringLiteral("toast-capsule"));
    setAccessibleName(toast.message);
    auto *row = new QHBoxLayout(this);
    const int trailing = toast.kind == Toast::Kind::action ? 8 : 18;
    row->setContentsMargins(8, 8, trailing, 8);
    row->setSpacing(10);
    // A spacer takes no layout spacing after it.
    row->addSpacing(badgeSize + 10);
    m_message->setWrapping(3);
    // Balanced lines are narrower than the column: it takes their width,
    // so no empty band is left beside the text.
    m_message->setFixedWidth(m_message->balancedWidth(ToastCenter::messageWidth(toast.message)));
    row->addWidget(m_message, 0, Qt::AlignVCenter);
    if (toast.kind == Toast::Kind::action) {
        m_button = new GlassButton(toast.buttonTitle,
                                   {GlassButtonStyle::Kind::neutral, GlassButtonStyle::Size::small,
                                    GlassButtonStyle::Shape::capsule, false},
                                   this);
        m_button->setFocusPolicy(Qt::NoFocus);
        // The action first, then the toast goes as after a click on it.
        connect(m_button, &QAbstractButton::clicked, this, [action = toast.action, tap = m_onTap] {
            if (action)
                action();
            if (tap)
                tap();
        });
        row->addWidget(m_button, 0, Qt::AlignVCenter);
    }
}

QString ToastCapsule::badgeSymbol(Toast::Kind kind)
{
    switch (kind) {
    case Toast::Kind::info:
        return QStringLiteral("info");
    case Toast::Kind::error:
        return QStringLiteral("exclamationmark");
    case Toast::Kind::action:
        return QStringLiteral("bell");
    }
    return QStringLiteral("info");
}

void ToastCapsule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const GlassShape shape = GlassShape::capsule();
    GlassSurfaceInputs inputs;
    inputs.kind = GlassSurfaceKind::panel;
    inputs.tint = capsuleTint(m_kind);
    inputs.reduceTransparency = GlassEnvironment::of(this).reduceTransparency();
    const GlassLook look = GlassSurface::look(inputs);
    GlassSurface::paintBackground(painter, bounds, shape, look);
    GlassSurface::paintRim(painter, bounds, shape, look.rim);

    const QRectF badge(8, (height() - badgeSize) / 2.0, badgeSize, badgeSize);
    if (m_kind == Toast::Kind::error) {
        GlassSurface::paintShadow(painter, badge, GlassShape::circle(),
                                  {withOpacity(GlassColor::destructive, 0.6), 6, 0});
        QLinearGradient fill(badge.topLeft(), badge.bottomLeft());
        fill.setColorAt(0, GlassColor::destructive);
        fill.setColorAt(1, GlassColor::destructiveDeep);
        painter.setBrush(fill);
    } else {
        painter.setBrush(whiteAt(0.18));
    }
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(badge);
    GlassSurface::paintRim(painter, badge, GlassShape::circle(), GlassColor::rim(0.45, 0.08));
    const QRectF glyph(badge.center() - QPointF(6, 6), QSizeF(12, 12));
    GlassSymbols::paint(painter, badgeSymbol(m_kind), glyph, 12, Qt::white);
}

void ToastCapsule::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton &&
        GlassShape::capsule().path(rect()).contains(event->position()) && m_onTap)
        m_onTap();
}

ToastRootView::ToastRootView(ToastModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("toast-root"));
    connect(&m_model, &ToastModel::changed, this, &ToastRootView::rebuild);
    rebuild();
}

void ToastRootView::rebuild()
{
    delete m_capsule;
    m_capsule = nullptr;
    const std::optional<Toast> &toast = m_model.toast();
    if (!toast) {
        resize(1 + 2 * margin, 1 + 2 * margin);
        return;
    }
    ToastModel *model = &m_model;
    m_capsule = new ToastCapsule(
        *toast, [model] { model->onTap(); }, this);
    m_capsule->move(margin, margin);
    m_capsule->resize(m_capsule->sizeHint());
    m_capsule->show();
    resize(m_capsule->size() + QSize(2 * margin, 2 * margin));
}

ToastCenter::ToastCenter(SoundPlaying &sounds, Anchor anchor, PanelDesktop desktop,
                         std::shared_ptr<PanelTimers> timers, QObject *parent)
    : QObject(parent)
    , m_sounds(sounds)
    , m_anchor(std::move(anchor))
    , m_desktop(std::move(desktop))
    , m_timers(timers ? std::move(timers) : PanelTimers::continuous())
    , m_panel(std::make_unique<FloatingPanel>(QStringLiteral("toast")))
    , m_root(new ToastRootView(m_model, m_panel.get()))
    , m_alpha(new SpringValue(0, kitSpring, this))
{
    m_panel->resize(320, 60);
    connect(m_alpha, &SpringValue::changed, m_panel.get(), &QWidget::setWindowOpacity);
    m_model.onTap = [this] { tap(); };
}

ToastCenter::~ToastCenter() = default;

double ToastCenter::windowAlpha() const
{
    return m_alpha->value();
}

FloatingPanel *ToastCenter::window() const
{
    return m_current ? m_panel.get() : nullptr;
}

int ToastCenter::messageWidth(const QString &message)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    const double measured = QFontMetricsF(font).horizontalAdvance(message);
    return std::min(int(std::ceil(measured)) + 1, maxMessageWidth);
}

void ToastCenter::enqueue(Toast toast)
{
    m_queue.push_back(std::move(toast));
    if (!m_current)
        presentNext();
}

void ToastCenter::show(Toast toast)
{
    enqueue(std::move(toast));
}

void ToastCenter::showInfo(const QString &message)
{
    enqueue({message, Toast::Kind::info, {}, {}, std::nullopt});
}

void ToastCenter::showErrorMessage(const QString &message)
{
    m_sounds.play(SoundCue::Error);
    enqueue({message, Toast::Kind::error, {}, {}, std::nullopt});
}

void ToastCenter::showAction(const QString &message, const QString &buttonTitle,
                             std::optional<double> lifetime, std::function<void()> action)
{
    enqueue({message, Toast::Kind::action, buttonTitle, std::move(action), lifetime});
}

void ToastCenter::presentNext()
{
    if (m_current || m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    m_fading = false;
    m_model.setToast(m_current);
    const QSize size = m_root->size();
    m_panel->resize(size);
    m_panel->move(origin(size));
    m_panel->setInputRegion(QRegion(GlassShape::capsule()
                                        .path(QRectF(m_root->capsule()->geometry()))
                                        .toFillPolygon()
                                        .toPolygon()));
    m_alpha->animateTo(0, GlassMotion::none());
    m_panel->setWindowOpacity(0);
    m_panel->orderFront();
    m_alpha->animateTo(1, GlassMotion::timed(fadeInSeconds, GlassCurve::easeOut));
    m_dismissWork =
        m_timers->after(m_current->effectiveLifetime(), [this] { fadeOutAndPresentNext(); });
    qCDebug(Log::ui(), "toast shown (%s, %lld chars)", logName(m_current->kind),
            qlonglong(m_current->message.size()));
    Q_EMIT currentChanged();
}

void ToastCenter::fadeOutAndPresentNext()
{
    m_fading = true;
    m_alpha->animateTo(0, GlassMotion::timed(fadeOutSeconds, GlassCurve::easeIn));
    m_dismissWork = m_timers->after(fadeOutSeconds, [this] {
        m_dismissWork.reset();
        m_panel->orderOut();
        m_current.reset();
        m_fading = false;
        m_model.setToast(std::nullopt);
        Q_EMIT currentChanged();
        presentNext();
    });
}

void ToastCenter::tap()
{
    if (!m_current)
        return;
    m_dismissWork.reset();
    fadeOutAndPresentNext();
}

QPoint ToastCenter::origin(QSize size) const
{
    // The capsule sits 12 above the widget; the panel's margin is 16.
    if (const std::optional<QRect> widget = m_anchor ? m_anchor() : std::nullopt) {
        const double x = widget->x() + widget->width() / 2.0 - size.width() / 2.0;
        const double bottom = widget->y() - 12 + ToastRootView::margin;
        return {int(PanelGeometry::roundPoint(x)),
                int(PanelGeometry::roundPoint(bottom)) - size.height()};
    }
    return PanelGeometry::bottomCentred(PanelGeometry::availableUnderPointer(m_desktop), size,
                                        24 - ToastRootView::margin);
}
