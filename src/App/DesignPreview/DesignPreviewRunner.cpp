/*
 * Builds one design preview target on sample data, stages a state on it, waits until the screens
 * are still and then writes a picture or keeps the window open. parse turns a word into a target,
 * and run takes it from there: it fills the store, calls the matching build method, applies the
 * step and polls until animations, reads and players are done. The build methods leave their
 * result in m_window, which the backdrop and the shot methods work from. Trust, permissions, old
 * apps and the session bus answer from flags the steps can flip, so the steps choose what the
 * screens report. Results and errors go to standard output as single lines.
 */
#include "App/DesignPreview/DesignPreviewRunner.h"

#include "App/AppState.h"
#include "App/Base/Log.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewStates.h"
#include "App/DesignPreview/DesignPreviewTexts.h"
#include "App/MainPages.h"
#include "App/OnboardingWiring.h"
#include "App/Settings/AppSettings.h"
#include "Audio/SoundCue.h"
#include "Enhancement/BuiltInAIModes.h"
#include "Meetings/Calendar/MeetingCalendar.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Desktop/OldAppDetector.h"
#include "Platform/Desktop/Permissions.h"
#include "Platform/Logging/UILog.h"
#include "Transcription/LocalModelStore.h"
#include "UI/Correction/CorrectionModel.h"
#include "UI/Correction/CorrectionPanel.h"
#include "UI/Glass/DuskWindowModifier.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassGallery.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/MainView.h"
#include "UI/Main/Player/AudioPlayerModel.h"
#include "UI/Main/Player/AudioPlayerView.h"
#include "UI/Onboarding/OnboardingModel.h"
#include "UI/Onboarding/OnboardingView.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/PendingReads.h"
#include "UI/Recorder/RecorderDemo.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderPanelController.h"
#include "UI/Recorder/ToastCenter.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCoroTimer>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Past this, an animation that never ends is shot as it stands.
constexpr auto settleBound = 60s;

void printLine(const QByteArray &line)
{
    // Written by length and flushed at once: standard output into a pipe is buffered in blocks,
    // and a run without a picture stays open until it is ended from outside, so a line left in the
    // buffer could be lost.
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QCoro::Task<void> pause(std::chrono::milliseconds duration)
{
    // The timer lives in the coroutine's frame and so outlasts the suspension. The event loop
    // keeps running meanwhile, which lets animations and reads go on during a pause.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await qCoro(timer).waitForTimeout();
}

// Keeps a window that shows one card as tall as the card needs at the
// window's width, up to the height asked: the card's rows settle after it is
// shown (a check's result, a switch that reveals a row), and a height taken
// before them leaves an empty band under the card.
class AloneWindowFit : public QObject
{
public:
    // The window is the parent, so the filter lives as long as the window it refers to and nobody
    // has to keep the pointer. Nothing is fitted here; the first fit follows from the window's
    // show or layout events.
    AloneWindowFit(QWidget &window, QWidget &content, int askedHeight)
        : QObject(&window)
        , m_window(window)
        , m_askedHeight(askedHeight)
    {
        // A request reaches the window's own layout, or one inside it.
        window.installEventFilter(this);
        content.installEventFilter(this);
    }

    // The height for `width`, or none when the layout cannot say.
    static std::optional<int> needed(const QLayout &layout, int width)
    {
        // Wrapped text gets taller as the window gets narrower, so a layout that knows its height
        // for a width is asked for that instead of its plain hint. Zero or less means no usable
        // answer.
        const int height =
            layout.hasHeightForWidth() ? layout.heightForWidth(width) : layout.sizeHint().height();
        return height > 0 ? std::optional(height) : std::nullopt;
    }

    // The fit is posted and not done on the spot, so the layout can finish with the event first.
    // Only the window's own resize counts, not one of the content. The event is passed on in every
    // case, since the layout needs it too.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window manager may apply the first size after the fitted one.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show ||
            (watched == &m_window && event->type() == QEvent::Resize))
            QTimer::singleShot(0, this, &AloneWindowFit::fit);
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        const QLayout *layout = m_window.layout();
        if (!layout)
            return;
        const std::optional<int> height = needed(*layout, m_window.width());
        // This also ends the chain that the resize below sets off. With 900 asked and 620 needed,
        // a window 900 tall is resized to 620; its resize event posts another fit, which finds 620
        // against 620 and stops here.
        if (!height || std::min(m_askedHeight, *height) == m_window.height())
            return;
        m_window.resize(m_window.width(), std::min(m_askedHeight, *height));
        // A window manager may answer with the size it gave before, and say
        // nothing of it: looked at again a little later, a few times.
        if (++m_refits <= mostRefits)
            QTimer::singleShot(300, this, &AloneWindowFit::fit);
    }

    // Limits the delayed second looks only, over the whole life of the object. A layout, show or
    // resize event still leads to a fit after they are used up.
    static constexpr int mostRefits = 10;
    QWidget &m_window;
    const int m_askedHeight;
    int m_refits = 0;
};

// Nothing on the screens still moves: no banner sliding, no spring of the
// kit, no animation that ends (a spinner loops for ever).
bool isIdle(const MainView *mainView)
{
    // The main view is null for targets other than the main window.
    if (mainView && mainView->isBannerAnimating())
        return false;
    // A step that drives the animator by hand may hold a spring half-way. That spring would still
    // count as running, so a manual animator is left out of the test.
    if (!GlassAnimator::shared().isManual() && GlassAnimator::shared().isRunning())
        return false;
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        for (const QAbstractAnimation *animation : top->findChildren<QAbstractAnimation *>()) {
            // Qt gives an endless animation a negative loop count. Counting those would keep a
            // screen with a spinner waiting until the settle bound.
            if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0)
                return false;
        }
    }
    return true;
}

// No view on the screens still waits on a read: what they show is what the
// store holds, not a page still loading.
bool readsAnswered()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    return std::none_of(tops.cbegin(), tops.cend(),
                        [](const QWidget *top) { return PendingReads::anyIn(*top); });
}

// Nor does a player on the screens still open its recording: its bar shows
// the length only once the file has answered.
bool playersOpened()
{
    // Players that are not visible are passed over, so one on a hidden page cannot delay the
    // picture.
    for (const QWidget *top : QApplication::topLevelWidgets())
        for (const AudioPlayerView *player : top->findChildren<AudioPlayerView *>())
            if (player->isVisible() && player->model().isOpening())
                return false;
    return true;
}

// The JSON writer escapes quotes and line breaks in the message, and the compact form has no
// breaks of its own, so an error stays on one line whatever word was passed in.
QByteArray errorLine(const QString &message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), message}})
        .toJson(QJsonDocument::Compact);
}

// Links are logged and not opened, so a preview never brings up a browser.
void previewOpenUrl(const QUrl &url)
{
    qCInfo(Log::ui(), "Design preview: would open %s", qUtf8Printable(url.toString()));
}

} // namespace

// The preview plays no cues.
class SilentSounds final : public SoundPlaying
{
public:
    void play(SoundCue) override {}
};

// Members are set up in the order the class declares them, not in the order listed here, so
// m_trust has to be declared before m_permissions, which takes a reference to it. The trust check
// captures the runner and reads m_previewTrust when it is called, which is how a later
// setPreviewTrust takes effect.
DesignPreviewRunner::DesignPreviewRunner(DesignPreviewData::State &state,
                                         QProcessEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_environment(std::move(environment))
    , m_selection(std::make_unique<SelectedSection>())
    , m_trust(
          std::make_unique<AccessibilityWatcher>(std::nullopt, [this] { return m_previewTrust; }))
    , m_permissions(std::make_unique<Permissions>(
          [] { return MicrophonePermission::Status::Authorized; }, *m_trust,
          Permissions::Actions{[] { return true; }, std::chrono::milliseconds(0), {}}))
{
    OldAppDetector::System system;
    // The scan reads the flag on each call, and terminate below clears it. Asking the sample app
    // to quit therefore makes the next scan come back empty, as if the app had gone; no process is
    // touched.
    system.scan = [this] {
        return m_previewOldApps
                   ? QList<OldAppDetector::RunningApp>{{4242, QStringLiteral("dictation-old"),
                                                        QStringLiteral("dictation-old"), 1}}
                   : QList<OldAppDetector::RunningApp>{};
    };
    system.terminate = [this](qint64) {
        m_previewOldApps = false;
        return true;
    };
    m_oldApps = std::make_unique<OldAppDetector>(system);
    // Made last, because it takes references to the trust, the permissions and the old-app
    // detector.
    m_pages = std::make_unique<MainPages>(
        *m_state.appState,
        MainPages::Preview{*m_trust, *m_permissions, *m_oldApps, previewOpenUrl, m_environment});
}

// The order matters. The window goes before m_onboarding, because the onboarding view inside it
// refers to that model. With a demo or a correction panel, m_window points at something those
// members own, and deleting it here would free it twice.
DesignPreviewRunner::~DesignPreviewRunner()
{
    delete m_backdrop.data();
    // Panels of the demo and the correction target are owned by them.
    if (!m_demo && !m_correctionPanel)
        delete m_window.data();
    // The onboarding's views hold its model.
    m_onboarding.reset();
}

// Created on first use, with the sounds before the center that refers to them. The demo's
// controller is looked up once, at that moment: a call made before buildWidget gives a center that
// never learns where the widget stands.
ToastCenter &DesignPreviewRunner::toasts()
{
    if (!m_toasts) {
        m_sounds = std::make_unique<SilentSounds>();
        RecorderPanelController *controller = m_demo ? m_demo->controller.get() : nullptr;
        m_toasts = std::make_unique<ToastCenter>(*m_sounds, [controller]() -> std::optional<QRect> {
            return controller ? controller->widgetRect() : std::nullopt;
        });
    }
    return *m_toasts;
}

// A window of the runner's own is deleted later, from the event loop, so code still running inside
// it can finish. A panel that belongs to the demo or the correction is only hidden, since its
// owner deletes it.
void DesignPreviewRunner::replaceWindow(QWidget *window, QSize size)
{
    if (m_window && !m_demo && !m_correctionPanel)
        m_window->deleteLater();
    else if (m_window)
        m_window->hide();
    present(window, size);
}

// The widget passes into the new window's tree and is deleted with it. The stretch below it takes
// up spare height, so the card keeps its own size at the top.
QWidget *DesignPreviewRunner::showAlone(QWidget *widget, QSize size, QMargins margins)
{
    auto *window = new QWidget;
    GlassEnvironment::install(window);
    window->setWindowTitle(QStringLiteral("Velmora"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->addWidget(widget);
    column->addStretch(1);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DuskWindowModifier(WindowBackdropRole::window, false, content));
    // As tall as what it shows needs, up to the size asked: no empty band
    // under a card shown alone, then or once its rows settle.
    new AloneWindowFit(*window, *content, size.height());
    // The first size is worked out before the window shows. With 700 asked, a card that needs 420
    // opens at 420, while one that needs 900 stays at 700; AloneWindowFit corrects the height when
    // the rows change later.
    if (const std::optional<int> needed = AloneWindowFit::needed(*layout, size.width()))
        size.setHeight(std::min(size.height(), *needed));
    // Its picture is then shorter than the window asked for.
    printLine("SHOWN_ALONE=1");
    replaceWindow(window, size);
    return window;
}

QWidget *DesignPreviewRunner::buildWidget(DesignPreviewTarget target,
                                          const DesignPreviewTargets::Widget &widget)
{
    m_demo = std::make_unique<RecorderDemo::Parts>(RecorderDemo::make(
        widget.state, 15.6, widget.expanded ? std::numeric_limits<qint64>::max() : 0));
    RecorderModel &model = *m_demo->model;
    // The model gets its pose before the controller shows the panel, so the first frame already
    // has it. The pin follows the expanded flag.
    model.setExpanded(widget.expanded);
    model.setExpansionPinned(widget.expanded);
    model.setWaveformStill(true);
    if (target == DesignPreviewTarget::widgetCompactMode && model.controls())
        model.controls()->selectAIMode(BuiltInAIModes::englishID());
    m_demo->controller->show();
    m_demo->driver->start();
    // The panel belongs to the controller, which also places it, so present is not used. m_window
    // merely points at it, and m_demo being set is what tells the other methods so.
    m_window = m_demo->controller->panel();
    return m_window;
}

QWidget *DesignPreviewRunner::buildCorrection()
{
    // The model starts with one spelling of the name, framed by spaces and a line break, and then
    // gets a text with another spelling. The panel thus opens on a correction already typed,
    // Novatek to Nowatek.
    m_correctionModel =
        std::make_unique<CorrectionModel>(QStringLiteral("  Spotkanie z firmą Novatek  \n"));
    m_correctionModel->setText(QStringLiteral("Spotkanie z firmą Nowatek"));
    m_correctionModel->shortcutText = m_state.appState->chords().correction.display;
    m_correctionPanel = std::make_unique<CorrectionPanel>(*m_correctionModel);
    // The panel sizes and places itself; this is its own present, not the runner's. As with the
    // widget, m_window only points at it.
    m_correctionPanel->present();
    m_window = m_correctionPanel.get();
    return m_window;
}

bool DesignPreviewRunner::writePanelsShot(const QString &path) const
{
    // Every floating panel and open menu on screen, over a dark desktop.
    QList<QWidget *> shown;
    QRect bounds;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        const bool panel =
            qobject_cast<FloatingPanel *>(top) || qobject_cast<QMenu *>(top) || top == m_window;
        if (!panel || !top->isVisible())
            continue;
        shown.append(top);
        // The union with an empty rectangle is the other rectangle, so the first panel needs no
        // special case.
        bounds = bounds.united(top->geometry());
    }
    // Without a visible panel there is no area to paint, and run reports the picture as not
    // written.
    if (shown.isEmpty())
        return false;
    // Leaves 40 pixels of desktop on each side: a single panel of 300 by 60 gives a picture of 380
    // by 140.
    bounds.adjust(-40, -40, 40, 40);
    QImage canvas(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    QLinearGradient desk(0, 0, bounds.width(), bounds.height());
    desk.setColorAt(0, QColor(0x2b, 0x4a, 0x52));
    desk.setColorAt(0.55, QColor(0x7a, 0x8f, 0x86));
    desk.setColorAt(1, QColor(0xd9, 0xcf, 0xb8));
    // A new QImage holds undefined pixels, so the gradient has to cover the whole canvas before
    // any panel is drawn.
    painter.fillRect(canvas.rect(), desk);
    // Menus pop up above the panels.
    std::stable_partition(shown.begin(), shown.end(),
                          [](QWidget *top) { return !qobject_cast<QMenu *>(top); });
    // Screen positions become canvas positions by taking off the corner of the bounds. A panel at
    // 500, 800 with bounds starting at 460, 760 is drawn at 40, 40. Later entries paint over
    // earlier ones, which is why the menus were moved to the end.
    for (QWidget *top : shown)
        painter.drawImage(top->geometry().topLeft() - bounds.topLeft(), top->grab().toImage());
    painter.end();
    return canvas.save(path, "PNG");
}

// Gives either a target or a rejection that carries the line to print and the exit code. An
// unknown word and a target that is known but not available have separate codes, so a caller can
// tell them apart.
std::variant<DesignPreviewTarget, DesignPreviewRunner::Rejection>
DesignPreviewRunner::parse(const QString &word)
{
    const auto target = fromRawValue<DesignPreviewTarget>(word);
    if (!target) {
        const QString what = word.isEmpty() ? QStringLiteral("missing target")
                                            : QStringLiteral("unknown target ") + word;
        return Rejection{errorLine(what + QStringLiteral("; expected one of: ") +
                                   DesignPreviewTargets::listing()),
                         unknownTargetCode};
    }
    if (!DesignPreviewTargets::isAvailable(*target))
        return Rejection{errorLine(QStringLiteral("target not available yet: ") + word),
                         unavailableTargetCode};
    return *target;
}

// Reads a size such as 1280x800, with a small or a capital x. Pieces that are not numbers are
// dropped, and exactly two numbers must remain: 1280 alone or 200x800 gives the default size, the
// latter because the width has to be at least 400. Fractions are cut off, so 1280x800.7 is 1280 by
// 800.
QSize DesignPreviewRunner::requestedMainWindowSize(const QProcessEnvironment &environment)
{
    const QStringList pieces = environment.value(QStringLiteral("VELMORA_PREVIEW_SIZE"))
                                   .toLower()
                                   .split(QLatin1Char('x'), Qt::SkipEmptyParts);
    QList<double> numbers;
    for (const QString &piece : pieces) {
        bool ok = false;
        const double value = piece.toDouble(&ok);
        if (ok)
            numbers.append(value);
    }
    // Infinite or absurd sizes are refused as well as small ones.
    const auto usable = [](double value, double least) {
        return std::isfinite(value) && value >= least && value <= 8192;
    };
    if (numbers.size() == 2 && usable(numbers[0], 400) && usable(numbers[1], 300))
        return {int(numbers[0]), int(numbers[1])};
    return defaultMainSize;
}

void DesignPreviewRunner::setPreviewTrust(bool trusted)
{
    // The flag comes first, because the trust check reads it when asked; a refresh before it would
    // see the old value.
    m_previewTrust = trusted;
    m_permissions->refresh();
}

void DesignPreviewRunner::setPreviewOldApps(bool running)
{
    // The scan reads this flag, so it has to be set before the refresh.
    m_previewOldApps = running;
    m_oldApps->refresh();
}

QWidget *DesignPreviewRunner::buildMain(MainSection section)
{
    // The section is chosen before the main view is installed on it, so the view starts on the
    // page asked for.
    m_selection->setValue(section);
    auto *window = new QMainWindow;
    AppState &app = *m_state.appState;
    // The services refer to members of this runner and to the app state, so both have to outlive
    // the window. Relaunch and links are replaced by log lines.
    MainViewServices services{*m_state.settings,
                              *m_selection,
                              *m_trust,
                              *m_permissions,
                              *m_oldApps,
                              app.modelStore(),
                              [] { qCInfo(Log::ui(), "Design preview: relaunch ignored"); },
                              previewOpenUrl,
                              m_pages->factory(),
                              DesignPreviewData::scrollFraction(m_environment),
                              app.storeIsFallback()};
    m_mainView = MainView::install(*window, std::move(services));
    window->setWindowTitle(QStringLiteral("Velmora"));
    present(window, requestedMainWindowSize(m_environment));
    return window;
}

void DesignPreviewRunner::setPreviewBus(bool enabled)
{
    // The onboarding's check holds its own copy of this pointer and loads the value on each call,
    // so a step can change the answer after the window is built.
    m_previewBus->store(enabled);
}

QWidget *DesignPreviewRunner::buildOnboarding(PreviewOnboardingStep step)
{
    // Indexed by the value of PreviewOnboardingStep, so the entries have to follow the order of
    // that enum. A step added there needs its entry at the same place here.
    static constexpr OnboardingStep steps[] = {OnboardingStep::welcome, OnboardingStep::permissions,
                                               OnboardingStep::model, OnboardingStep::shortcut,
                                               OnboardingStep::tryIt};
    AppState &app = *m_state.appState;
    // The step is stored in the settings before the model is made, as the model is given those
    // settings and no step of its own.
    m_state.settings->setOnboardingStep(rawValue(steps[int(step)]));
    // The app's services supply what the onboarding reads, and the list below swaps those that
    // would act. It is filled by position, so its entries must keep the order of the struct's
    // fields.
    OnboardingServices services = OnboardingWiring::services(app);
    // The preview's own watchers, and nothing that reaches the desktop.
    OnboardingServices preview{services.settings,
                               *m_trust,
                               *m_permissions,
                               *m_oldApps,
                               services.modelStore,
                               services.speechDetector,
                               services.keyStore,
                               services.languageDefaults,
                               services.systemLanguages,
                               services.dictationPhase,
                               services.watchDictationPhase,
                               services.pasteboardChangeCount,
                               services.hotkey,
                               services.defaultHotkey,
                               [](std::optional<Hotkey>) {},
                               {},
                               [] { qCInfo(Log::ui(), "Design preview: relaunch ignored"); },
                               [] { qCInfo(Log::ui(), "Design preview: relaunch ignored"); },
                               [bus = m_previewBus] { return bus->load(); },
                               [](SettingsPages::Page) {
                                   qCInfo(Log::ui(), "Design preview: settings not opened");
                                   return true;
                               },
                               true};
    // The model belongs to the runner and not to the window, which is why the destructor has to
    // take the window down first.
    m_onboarding = std::make_unique<OnboardingModel>(std::move(preview));
    m_onboarding->onFinished = [] {};
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_onboardingView = new OnboardingView(*m_onboarding, window);
    layout->addWidget(m_onboardingView);
    window->setWindowTitle(QCoreApplication::translate("OnboardingWindow", "Wprowadzenie"));
    present(window, OnboardingView::windowSize);
    return window;
}

QWidget *DesignPreviewRunner::buildGallery()
{
    auto *window = new QWidget;
    GlassEnvironment *environment = GlassEnvironment::install(window);
    // Style and tone are set before the gallery is created, so it is built under the look chosen
    // in the settings.
    environment->setWindowBackgroundStyle(m_state.settings->windowBackground());
    environment->setWindowTone(m_state.settings->windowTone());
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GlassGallery(window));
    window->setWindowTitle(QStringLiteral("Velmora"));
    present(window, gallerySize);
    return window;
}

void DesignPreviewRunner::present(QWidget *window, QSize size)
{
    window->setObjectName(QStringLiteral("design-preview"));
    // Clearing the minimum first lets the window take a size below it; resize() would otherwise
    // stop at the minimum.
    window->setMinimumSize(0, 0);
    window->resize(size);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size);
        // Centers on the area left free by panels and docks. In a free area of 1920 by 1080 from
        // the origin, a window of 1280 by 800 lands at 320, 140.
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    m_window = window;
}

// Returns whether a backdrop was put up, and run waits a little longer only then. The backdrop is
// sized once from the window's frame, so it has to come after the window has settled.
bool DesignPreviewRunner::showBackdrop()
{
    const QString value = m_environment.value(QStringLiteral("VELMORA_PREVIEW_BACKDROP"));
    if (value.isEmpty() || !m_window)
        return false;
    auto *backdrop = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                              Qt::WindowTransparentForInput | Qt::Tool);
    backdrop->setObjectName(QStringLiteral("design-preview-backdrop"));
    backdrop->setWindowTitle(backdrop->objectName());
    backdrop->setAttribute(Qt::WA_ShowWithoutActivating);
    backdrop->setGeometry(m_window->frameGeometry().adjusted(-backdropMargin, -backdropMargin,
                                                             backdropMargin, backdropMargin));
    QPalette palette = backdrop->palette();
    if (value == QLatin1String("white")) {
        palette.setColor(QPalette::Window, Qt::white);
    } else if (value == QLatin1String("dark")) {
        palette.setColor(QPalette::Window, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
    } else {
        // A value other than the two words is taken as the path of an image. Black is set first
        // and stays when the image cannot be read, so a wrong path still gives a plain backdrop.
        palette.setColor(QPalette::Window, Qt::black);
        const QImage image(value);
        if (!image.isNull())
            palette.setBrush(QPalette::Window,
                             QBrush(image.scaled(backdrop->size(), Qt::IgnoreAspectRatio,
                                                 Qt::SmoothTransformation)));
    }
    backdrop->setPalette(palette);
    backdrop->setAutoFillBackground(true);
    backdrop->show();
    // The target stays directly above its backdrop.
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Changing a window flag hides a visible widget, so it has to be shown again before it can be
    // raised.
    m_window->show();
    m_window->raise();
    m_backdrop = backdrop;
    return true;
}

void DesignPreviewRunner::hideSceneWindows()
{
    const auto pass = [] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isWindow() && window->isVisible() &&
                !window->objectName().startsWith(QLatin1String("design-preview")) &&
                !(window->windowFlags() & Qt::Tool) && !qobject_cast<QDialog *>(window))
                window->hide();
        }
    };
    pass();
    // The runner is the context of these timers, so a pass still due is dropped when the runner is
    // gone.
    for (const int delay : {100, 500, 1500})
        QTimer::singleShot(delay, this, pass);
}

bool DesignPreviewRunner::writeShot(const QString &path) const
{
    if (!m_window)
        return false;
    // grab() renders this widget alone, not the screen, so dialogs and menus in windows of their
    // own have to be added below. The inner block ends the painter before the image is saved or
    // drawn elsewhere.
    QImage window = m_window->grab().toImage();
    {
        // Open dialogs and popups (menus, popovers) of the window, painted
        // where they stand.
        QPainter painter(&window);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(top);
            const bool isPopup = top->windowType() == Qt::Popup;
            if ((!dialog && !isPopup) || !top->isVisible())
                continue;
            // The popup test comes first because a menu is no QDialog, and dialog is null for it.
            // Popups are taken whatever window they belong to, dialogs only when their parent sits
            // in m_window.
            if (!isPopup &&
                (!dialog->parentWidget() || dialog->parentWidget()->window() != m_window))
                continue;
            // Both positions leave out the window frame, as the grabbed image does. A sheet at
            // 700, 400 over a window at 320, 140 is painted at 380, 260.
            const QPoint at = top->geometry().topLeft() - m_window->geometry().topLeft();
            // A sheet's rounded corners are its mask's.
            painter.setClipRegion(top->mask().isEmpty() ? QRegion(window.rect())
                                                        : top->mask().translated(at));
            painter.drawImage(at, top->grab().toImage());
        }
    }
    // For a widget or a correction panel the image above is not used: their picture covers all
    // panels and menus on screen and brings its own desktop.
    if (m_demo || m_correctionPanel)
        return writePanelsShot(path);
    if (!m_backdrop)
        return window.save(path, "PNG");
    QImage canvas = m_backdrop->grab().toImage();
    QPainter painter(&canvas);
    painter.drawImage(m_window->frameGeometry().topLeft() - m_backdrop->geometry().topLeft(),
                      window);
    painter.end();
    return canvas.save(path, "PNG");
}

// Takes every visible top-level window, not just m_window, so the texts of open sheets and menus
// are included. run calls it only after the picture has been written.
bool DesignPreviewRunner::writeTexts(const QString &path) const
{
    // What the windows of the shot show; the sample desktop behind is not ours.
    QList<QWidget *> windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top != m_backdrop)
            windows.append(top);
    }
    return DesignPreviewTexts::appendShown(path, windows);
}

QCoro::Task<int> DesignPreviewRunner::run(DesignPreviewTarget target)
{
    // A variable that is set but empty is not the same as an unset one: it is looked up like any
    // other name, while an unset one skips staging.
    const std::optional<QString> stateName =
        m_environment.contains(QStringLiteral("VELMORA_PREVIEW_STATE"))
            ? std::optional(m_environment.value(QStringLiteral("VELMORA_PREVIEW_STATE")))
            : std::nullopt;
    std::optional<DesignPreviewStates::Step> step;
    if (stateName) {
        // Looked up before the store is filled, so a mistyped name ends the run at once, with the
        // list of valid names and no sample data written.
        step = DesignPreviewStates::find(*stateName);
        if (!step) {
            printLine(errorLine(QStringLiteral("unknown state ") + *stateName +
                                QStringLiteral("; expected one of: ") +
                                DesignPreviewStates::names().join(QLatin1Char(' '))));
            co_return unknownTargetCode;
        }
    }

    AppState &app = *m_state.appState;
    auto populating = DesignPreviewData::populate(app.database(), QDateTime::currentDateTimeUtc(),
                                                  m_environment, m_state.sampleFolderIsDataFolder);
    co_await populating;
    // The sample events reach every screen, whatever the staged state.
    if (DesignPreviewData::calendarRequested(m_environment)) {
        auto refreshing = app.meetingCalendar().refresh();
        co_await refreshing;
    }
    app.stats().setVersion(app.stats().version() + 1);
    hideSceneWindows();
    // A store slow to answer, as on a busy machine: the pages' reads queue
    // behind it.
    if (const int delay =
            m_environment.value(QStringLiteral("VELMORA_PREVIEW_STORE_DELAY")).toInt();
        delay > 0) {
        // The hold starts before the window is built, so the reads of the page line up behind it.
        // An unset or unreadable delay is 0 and holds nothing, and 45000 is cut to 30000, half the
        // settle bound. Dropping the future neither waits for the hold nor cancels it.
        const QFuture<void> holding =
            app.database().holdFor(std::chrono::milliseconds(std::min(delay, 30000)));
        Q_UNUSED(holding);
    }

    const DesignPreviewTargets::Kind kind = DesignPreviewTargets::kind(target);
    // One kind applies to each target, and whatever is none of the four named here is the gallery.
    if (const auto *main = std::get_if<DesignPreviewTargets::Main>(&kind))
        buildMain(main->section);
    else if (const auto *widget = std::get_if<DesignPreviewTargets::Widget>(&kind))
        buildWidget(target, *widget);
    else if (std::holds_alternative<DesignPreviewTargets::Correction>(kind))
        buildCorrection();
    else if (const auto *onboarding = std::get_if<DesignPreviewTargets::Onboarding>(&kind))
        buildOnboarding(onboarding->step);
    else
        buildGallery();
    // The step comes after the build, because it looks for its page in the window on screen and
    // would find none earlier.
    if (step)
        (*step)(*this);

    // Right after the build, animations and reads may not have started, and the screens would pass
    // for idle. This gives them time to begin before the first test.
    auto settling = pause(400ms);
    co_await settling;
    // A staged banner slides in, the widget springs into place and the pages
    // read the store; the picture waits until the screens are idle and every
    // read and every player's file has answered, however long a busy machine
    // takes (a step that holds a pose mid-way steps the animations itself).
    // Settled only when still so a turn later: an answer may start the next
    // read.
    for (const auto bound = std::chrono::steady_clock::now() + settleBound;;) {
        const auto settled = [this] {
            // A step that needs more time keeps a copy of m_shotHold. The count is back at 1 when
            // only the runner's own is left, and until then the picture waits.
            return m_shotHold.use_count() == 1 && isIdle(m_mainView) && readsAnswered() &&
                   playersOpened();
        };
        if (settled()) {
            auto turning = pause(50ms);
            co_await turning;
            if (settled())
                break;
        }
        // Reaching the bound is not an error: the run goes on and the picture shows the screens as
        // they are.
        if (std::chrono::steady_clock::now() >= bound)
            break;
        auto sliding = pause(50ms);
        co_await sliding;
    }
    if (showBackdrop()) {
        auto lifting = pause(150ms);
        co_await lifting;
    }
    // Delivers moves and repaints still queued, so the frame read next and the picture match what
    // is on screen.
    QApplication::processEvents();
    if (m_window) {
        const QRect frame = m_window->frameGeometry();
        printLine(QStringLiteral("WINDOW_FRAME=%1,%2,%3,%4")
                      .arg(frame.x())
                      .arg(frame.y())
                      .arg(frame.width())
                      .arg(frame.height())
                      .toLatin1());
        // Printed only now because the flag change for the backdrop may give the window a new
        // native handle, and an id read earlier could be out of date.
        printLine(QByteArray("WINDOW_ID=") + QByteArray::number(qulonglong(m_window->winId())));
    }
    qCInfo(Log::ui(), "Design preview %s on window %llu", qUtf8Printable(rawValue(target)),
           m_window ? qulonglong(m_window->winId()) : 0ULL);

    const QString shot = m_environment.value(QStringLiteral("VELMORA_PREVIEW_SHOT"));
    // With a picture path the run ends by itself, with 0 on success and 1 when a file could not be
    // written. Texts are written only along with a picture; their path alone has no effect.
    if (!shot.isEmpty()) {
        if (!writeShot(shot)) {
            printLine(errorLine(QStringLiteral("could not write ") + shot));
            co_return 1;
        }
        const QString texts = m_environment.value(QStringLiteral("VELMORA_PREVIEW_TEXTS"));
        if (!texts.isEmpty() && !writeTexts(texts)) {
            printLine(errorLine(QStringLiteral("could not write ") + texts));
            co_return 1;
        }
        co_return 0;
    }
    // Held until terminated from outside.
    for (;;) {
        // The coroutine never returns from here, but the pause leaves the event loop free, so the
        // window stays responsive while it is held open.
        auto holding = pause(std::chrono::hours(1));
        co_await holding;
    }
}
