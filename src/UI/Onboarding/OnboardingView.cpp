/*
 * Builds the window's content once, as two stacked pages, and refills it on each step change. The
 * constructor makes the welcome slot and the flow page, then connects the model's stepChanged to
 * showStep and calls it once for the current step. Buttons and the Return shortcuts call the
 * model, whose signal comes back to showStep; no button changes the page itself. showStep replaces
 * the step view, and the layout request this causes reaches StepScrollArea, which measures the new
 * content and springs the panel to its height.
 */
#include "UI/Onboarding/OnboardingView.h"
#include "UI/Glass/GlassChrome.h"

#include "App/Settings/AppSettings.h"
#include "UI/Glass/DuskWindowModifier.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMotionHelpers.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Onboarding/ModelStep.h"
#include "UI/Onboarding/OnboardingModel.h"
#include "UI/Onboarding/OnboardingPieces.h"
#include "UI/Onboarding/PermissionsStep.h"
#include "UI/Onboarding/ShortcutStep.h"
#include "UI/Onboarding/TryItStep.h"
#include "UI/Onboarding/WelcomeStep.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Looks the source up in the "OnboardingView" context. Inside OnboardingTextButton the inherited
// text() hides this function, so a bare text() there is the button's own title.
QString text(const char *source)
{
    return QCoreApplication::translate("OnboardingView", source);
}

QFont textButtonFont()
{
    return GlassFont::face(QStringLiteral("Inter-Regular"), 14);
}

constexpr int stepPadding = 24;

// The step panel's scroll area: as tall as its content at its width, so
// the panel follows the step and scrolls only when the room runs out. The
// height springs from the old step's to the new one's.
class StepScrollArea : public QScrollArea
{
public:
    explicit StepScrollArea(QWidget *parent)
        : QScrollArea(parent)
        , m_height(this, 0, {0.38, 0.85})
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Maximum makes sizeHint() the upper bound: the layout may squeeze the area down to
        // minimumSizeHint(), and that is when it scrolls.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        connect(&m_height, &GlassSpring::changed, this, [this] {
            // No scroll bar flashes up while the panel grows to its content.
            setVerticalScrollBarPolicy(m_height.isMoving() ? Qt::ScrollBarAlwaysOff
                                                           : Qt::ScrollBarAsNeeded);
            // sizeHint() reports the spring's present value, so the layouts have to be told to ask
            // again on every change.
            updateGeometry();
        });
    }

    // The height the content wants at the viewport's width. Wrapping text makes that depend on the
    // width, hence the layout's height-for-width, which includes its margins; other content
    // answers with its size hint. Without a widget it is 0.
    int contentHeight() const
    {
        QWidget *content = widget();
        if (!content)
            return 0;
        // Before the first layout the viewport may have no width yet; the fixed value stands in
        // until a resize measures again.
        const int width = viewport()->width() > 0 ? viewport()->width() : 608;
        if (content->layout() && content->layout()->hasHeightForWidth())
            return content->layout()->totalHeightForWidth(width);
        return content->sizeHint().height();
    }
    // The height the panel shows now, on its way to contentHeight().
    int shownHeight() const { return qRound(m_height.value()); }
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), shownHeight()}; }
    QSize minimumSizeHint() const override { return {0, 60}; }

protected:
    // Hears the content's layout requests, which come when a step is added or something inside it
    // changes size. The event is passed on, not consumed, as the content still has to lay itself
    // out. It depends on makeFlow installing this object as the content's filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            follow();
        return QScrollArea::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        // The base class goes first, so that follow() measures with the viewport's new width.
        QScrollArea::resizeEvent(event);
        follow();
    }

private:
    void follow()
    {
        // Compared with the spring's target, not its present value. Each tick of the spring
        // resizes the area and so comes back here; on the way from 300 to 420 the content still
        // measures 420, and the call ends without setting the target again.
        const int height = contentHeight();
        if (height == qRound(m_height.target()))
            return;
        // The first measurement is taken as it is: the panel opens at its
        // height; later ones spring.
        if (m_measured)
            m_height.setTarget(height);
        else
            m_height.jumpTo(height);
        // A height of 0 does not count as measured, so the next real height is jumped to as well.
        m_measured = height > 0;
        updateGeometry();
    }

    // The target is the content height last measured; the value is the height shown.
    GlassSpring m_height;
    bool m_measured = false;
};

} // namespace

OnboardingTextButton::OnboardingTextButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor OnboardingTextButton::textColor() const
{
    // isDown() covers a press from the keyboard, when the pointer may be elsewhere.
    return m_hovered || isDown() ? GlassColor::textPrimary : GlassColor::textSecondary;
}

QSize OnboardingTextButton::sizeHint() const
{
    // The width is rounded up so the title is not cut, and the 16 is the 8 points that paintEvent
    // leaves free on either side: a title 120.3 wide gives 121 + 16 = 137.
    const double width = QFontMetricsF(textButtonFont()).horizontalAdvance(text());
    return {int(std::ceil(width)) + 16, 44};
}

void OnboardingTextButton::paintEvent(QPaintEvent *)
{
    // Draws the title and nothing else. The colour is worked out at each paint, so the enter and
    // leave handlers need only set the flag and ask for an update.
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(textButtonFont());
    painter.setPen(textColor());
    painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter, text());
}

void OnboardingTextButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void OnboardingTextButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

QString OnboardingView::counterText(OnboardingStep step)
{
    // Numbered places let a translation put the total before the position.
    return text("Krok %1 z %2").arg(OnboardingSteps::position(step)).arg(OnboardingSteps::count);
}

OnboardingView::OnboardingView(OnboardingModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setFixedSize(windowSize);
    GlassChrome::apply(*this);
    // Has to come before applyEnvironment(), which writes through m_environment.
    m_environment = GlassEnvironment::install(this);
    applyEnvironment();
    AppSettings &settings = model.services().settings;
    // Each of these settings runs the same full copy into the environment, so a change shows while
    // the window is open.
    connect(&settings, &AppSettings::windowBackgroundChanged, this,
            &OnboardingView::applyEnvironment);
    connect(&settings, &AppSettings::backgroundDimChanged, this, &OnboardingView::applyEnvironment);
    connect(&settings, &AppSettings::panelSmokeChanged, this, &OnboardingView::applyEnvironment);

    auto *content = new QWidget;
    m_pages = new QStackedLayout(content);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_welcomeSlot = new QWidget(content);
    auto *welcome = new QVBoxLayout(m_welcomeSlot);
    welcome->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_welcomeSlot);
    // makeFlow sets the header, panel and footer pointers, which hold nothing usable before it
    // returns; showStep writes through them and so must run later.
    m_flow = makeFlow(content);
    m_pages->addWidget(m_flow);
    auto *dressing = new DuskWindowModifier(WindowBackdropRole::onboarding, true, content, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(dressing);

    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut. A
    // focused child can keep the key to itself by accepting its ShortcutOverride, as
    // PasteOnlyTextView does.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, &model, &OnboardingModel::advance);
    }
    connect(&model, &OnboardingModel::stepChanged, this, &OnboardingView::showStep);
    // The signal reports later changes; the step the model is already on has to be shown by hand.
    showStep(model.step());
}

void OnboardingView::applyEnvironment()
{
    const AppSettings &settings = m_model.services().settings;
    m_environment->setWindowBackgroundStyle(settings.windowBackground());
    m_environment->setWindowTone(settings.windowTone());
}

// Builds the frame shared by the steps after welcome: header, panel and footer, top to bottom.
// Texts that depend on the step start empty and are filled by showStep.
QWidget *OnboardingView::makeFlow(QWidget *parent)
{
    auto *flow = new QWidget(parent);
    auto *column = new QVBoxLayout(flow);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *progress = new QWidget(flow);
    auto *header = new QVBoxLayout(progress);
    header->setContentsMargins(40, 34, 40, 0);
    header->setSpacing(10);
    auto *line = new QHBoxLayout;
    // Tabular digits share one width, so the counter does not shift as its number changes.
    m_counter =
        new GlassLabel(QString(), GlassFont::tabularDigits(GlassFont::ui(12, QFont::Medium)),
                       GlassColor::textPrimary, progress);
    m_counter->setShadow(0.35, 6, 1);
    m_title = new GlassLabel(QString(), GlassFont::ui(12, QFont::Medium), GlassColor::textPrimary,
                             progress);
    m_title->setShadow(0.35, 6, 1);
    line->addWidget(m_counter);
    line->addStretch(1);
    line->addWidget(m_title);
    header->addLayout(line);
    m_progress = new OnboardingProgressTrack(0, 6, progress);
    header->addWidget(m_progress);
    progress->setAccessibleName(text("Postęp wprowadzenia"));
    m_progressHeader = progress;
    column->addWidget(progress);

    auto *room = new QWidget(flow);
    auto *roomLayout = new QVBoxLayout(room);
    roomLayout->setContentsMargins(32, 28, 32, 18);
    roomLayout->setSpacing(0);
    auto *panel = new GlassPanel({0, 28, std::nullopt, Qt::AlignLeft, 0}, room);
    // With the stretch below it, the panel keeps to its content's height at the top of the room,
    // and the space left over stays empty beneath it.
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_scroll = new StepScrollArea(panel);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_stepSlot = new QVBoxLayout(content);
    m_stepSlot->setContentsMargins(stepPadding, stepPadding, stepPadding, stepPadding);
    m_scroll->setWidget(content);
    // The scroll area paints its widget's background unless told not to.
    content->setAutoFillBackground(false);
    // Without this filter the panel would not follow a step whose content grows or shrinks while
    // it is shown.
    content->installEventFilter(m_scroll);
    panel->addRow(m_scroll);
    roomLayout->addWidget(panel);
    roomLayout->addStretch(1);
    // The stretch factor gives the room whatever height the header and footer leave.
    column->addWidget(room, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(36, 0, 36, 26);
    footer->setSpacing(14);
    const GlassButtonStyle large{GlassButtonStyle::Kind::neutral, GlassButtonStyle::Size::large,
                                 GlassButtonStyle::Shape::capsule, false};
    m_back = new GlassButton(text("Wstecz"), QStringLiteral("chevron.left"), large, flow);
    connect(m_back, &QAbstractButton::clicked, &m_model, &OnboardingModel::back);
    footer->addWidget(m_back);
    footer->addStretch(1);
    m_skip = new OnboardingTextButton(text("Pomiń wprowadzenie"), flow);
    connect(m_skip, &QAbstractButton::clicked, &m_model, &OnboardingModel::skip);
    footer->addWidget(m_skip);
    GlassButtonStyle accent = large;
    accent.kind = GlassButtonStyle::Kind::accent;
    m_primary = new GlassButton(QString(), accent, flow);
    // Keeps a short title from making the button too narrow, as the title changes with the step.
    m_primary->setMinimumWidth(84);
    connect(m_primary, &QAbstractButton::clicked, &m_model, &OnboardingModel::advance);
    footer->addWidget(m_primary);
    column->addLayout(footer);
    return flow;
}

void OnboardingView::showStep(OnboardingStep step)
{
    // Entering or leaving the welcome step fades the whole window's content;
    // between the later steps only the panel's content fades.
    const bool wasWelcome = !m_stepView || m_pages->currentWidget() == m_welcomeSlot;
    // The first call has no old step and so nothing to fade from. Later ones begin the fade while
    // the old step is still in place.
    if (m_stepView) {
        GlassCrossFade::begin(wasWelcome || step == OnboardingStep::welcome
                                  ? m_pages->parentWidget()
                                  : m_scroll->viewport());
    }
    // A step may be left from inside its own button's click.
    if (m_stepView) {
        // Hiding takes the old view out of the layout's reckoning at once. It lives on until the
        // event loop deletes it, and would otherwise share the slot with the new step and add to
        // the measured height.
        m_stepView->hide();
        m_stepView->deleteLater();
    }
    // Welcome has its own page, so the header and footer are left as they were; the next step
    // rewrites them before the flow page is shown.
    if (step == OnboardingStep::welcome) {
        m_stepView = new WelcomeStep(m_model, m_welcomeSlot);
        m_welcomeSlot->layout()->addWidget(m_stepView);
        m_pages->setCurrentWidget(m_welcomeSlot);
        return;
    }
    QWidget *content = m_scroll->widget();
    switch (step) {
    case OnboardingStep::permissions:
        m_stepView = new PermissionsStep(m_model, content);
        break;
    case OnboardingStep::model:
        m_stepView = new ModelStep(m_model, content);
        break;
    case OnboardingStep::shortcut:
        m_stepView = new ShortcutStep(m_model, content);
        break;
    case OnboardingStep::tryIt:
    // Welcome has returned above and cannot get here; its label just completes the switch.
    case OnboardingStep::welcome:
        m_stepView = new TryItStep(m_model, content);
        break;
    }
    // Adding the view makes the content request a layout, which starts the panel towards its new
    // height.
    m_stepSlot->addWidget(m_stepView);
    m_stepView->show();
    // The steps share one scroll area, so the last one's scroll position would carry over.
    m_scroll->verticalScrollBar()->setValue(0);

    m_counter->setText(counterText(step));
    m_title->setText(OnboardingSteps::title(step));
    m_progressHeader->setAccessibleDescription(counterText(step));
    // The cast keeps the division from being a whole-number one: permissions gives 2 / 5 = 0.4
    // rather than 0, and try-it gives 1.
    m_progress->setFraction(double(OnboardingSteps::position(step)) / OnboardingSteps::count);
    m_skip->setVisible(step != OnboardingStep::tryIt);
    m_primary->setText(m_model.primaryTitle());
    // Comes last, so the flow page is already filled in when it replaces welcome.
    m_pages->setCurrentWidget(m_flow);
}
