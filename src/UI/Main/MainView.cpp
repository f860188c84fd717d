/*
 * Builds the main window's content: the sidebar and, beside it, a header, the banner stack and the
 * current page. A router change runs showPage(), which builds a page at its first visit, keeps it
 * for later ones and updates the titles. Two values meet in BannerSlot: a spring gives its height
 * while banners come or go, and an inset evens out how far down each page starts. Layout events
 * from the page restart a zero-delay timer that measures this inset again.
 */
#include "UI/Main/MainView.h"
#include "UI/Glass/GlassChrome.h"

#include "App/Settings/AppSettings.h"
#include "Platform/Desktop/Permissions.h"
#include "UI/Glass/DuskWindowModifier.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Main/LoadFailureNotice.h"
#include "UI/Main/MainColumn.h"
#include "UI/Main/MainGlassPage.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/MainSidebar.h"
#include "UI/Main/PageLayout.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr SpringParameters bannerSpring{0.38, 0.85};

// Closing the main window hides it; the process and the page stay.
class HideOnClose : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // During application teardown the close goes through as usual.
        if (event->type() == QEvent::Close && !QCoreApplication::closingDown()) {
            event->ignore();
            static_cast<QWidget *>(watched)->hide();
            // Returning true keeps the event from the window, so its own close handling does not
            // run after the hide.
            return true;
        }
        return false;
    }
};

} // namespace

// Holds the banner stack at its natural height, 12 points down, with the
// room under it the page asks for, and is as tall as the page column's
// spring says while the stack grows or shrinks; what does not fit is
// clipped, never squeezed.
class BannerSlot : public QWidget
{
public:
    BannerSlot(QWidget *content, QWidget *parent)
        : QWidget(parent)
        , m_content(content)
    {
        content->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The height the slot comes to rest at: 60 of content with an inset of 20 gives 12 + 60 + 20 =
    // 92, while hidden content gives 0 without any insets. It asks isHidden() rather than
    // isVisible(), so the measure also holds before the window is shown.
    int naturalHeight(int width) const
    {
        if (m_content->isHidden())
            return 0;
        const int content = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                           : m_content->sizeHint().height();
        return topInset + std::max(0, content) + m_bottomInset;
    }
    // Whether the inset changed.
    bool setBottomInset(int inset)
    {
        if (inset == m_bottomInset)
            return false;
        m_bottomInset = inset;
        placeContent();
        updateGeometry();
        return true;
    }
    // A value fixes the slot's height for one step of a slide; nullopt hands it back to the
    // natural height.
    void setAnimatedHeight(std::optional<int> height)
    {
        m_animated = height;
        placeContent();
        updateGeometry();
    }
    bool isAnimated() const { return m_animated.has_value(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return m_animated.value_or(naturalHeight(width));
    }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
    // Lets the slot be shorter than its content, which a slide from or to nothing needs.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override { placeContent(); }
    bool event(QEvent *event) override
    {
        // The stack's own size changed (banners came or went).
        if (event->type() == QEvent::LayoutRequest) {
            // The slot has no layout of its own, so it must place the content itself and pass the
            // change of size on to the column's layout.
            placeContent();
            updateGeometry();
        }
        return QWidget::event(event);
    }

private:
    // Sizes the content from its natural height, not from the slot's present one. With the slot at
    // 40 during a slide, content of 60 still spans 12 to 72 and the slot's edge cuts it off.
    void placeContent()
    {
        m_content->setGeometry(0, topInset, width(),
                               std::max(0, naturalHeight(width()) - topInset - m_bottomInset));
    }

    static constexpr int topInset = 12;
    QWidget *m_content;
    int m_bottomInset = 0;
    std::optional<int> m_animated;
};

MainPageHeader::MainPageHeader(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(34);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new GlassLabel(title, GlassFont::face(QStringLiteral("Manrope-SemiBold"), 26),
                             GlassColor::textPrimary, this);
    m_label->setSingleLine(Qt::ElideRight);
    m_label->setShadow(0.18, 6, 1);
    row->addWidget(m_label, 1, Qt::AlignLeft | Qt::AlignVCenter);
    setAccessibleName(title);
}

void MainPageHeader::setTitle(const QString &title)
{
    m_label->setText(title);
    setAccessibleName(title);
}

QString MainPageHeader::title() const
{
    return m_label->text();
}

// The router is built from the stored services, so m_services has to be initialised before it. The
// first showPage() comes last because it uses the header, the page slot and the spacing timer.
MainView::MainView(MainViewServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_router(new MainRouter(m_services.selection, this))
    , m_environment(GlassEnvironment::install(this))
{
    setMinimumSize(minimumContentSize);
    GlassChrome::apply(*this);
    applyEnvironment();
    connect(&m_services.settings, &AppSettings::windowBackgroundChanged, this,
            &MainView::applyEnvironment);
    connect(&m_services.settings, &AppSettings::backgroundDimChanged, this,
            &MainView::applyEnvironment);
    connect(&m_services.settings, &AppSettings::panelSmokeChanged, this,
            &MainView::applyEnvironment);

    auto *shell = new QWidget;
    auto *row = new QHBoxLayout(shell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new MainSidebar(m_services.settings, *m_router, m_services.openUrl, shell);
    row->addWidget(m_sidebar);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    m_header = new MainPageHeader(title(), shell);
    column->addWidget(new MainColumnFrame(m_header));

    m_banners = new MainBanners({m_services.settings, m_services.accessibility,
                                 m_services.permissions, m_services.oldApps, m_services.modelStore,
                                 m_services.relaunch, m_services.storeTemporary,
                                 LoadFailureNotice::dataFolderOpener(m_services.openUrl)},
                                *m_router, nullptr);
    m_bannerFrame = new MainColumnFrame(m_banners);
    m_bannerSlot = new BannerSlot(m_bannerFrame, shell);
    // A hidden frame is what makes the slot's natural height 0 when there are no banners.
    m_bannerFrame->setVisible(!m_banners->banners().isEmpty());
    m_bannerHeight = new SpringValue(0, bannerSpring, this);
    connect(m_bannerHeight, &SpringValue::changed, this, [this](double value) {
        // The stack may come to rest at another height while it slides (a
        // banner laid out anew): the slide heads for that one, rather than
        // stopping short of it and jumping there.
        if (const int rest = m_bannerSlot->naturalHeight(m_bannerSlot->width());
            m_bannerSlot->isAnimated() && m_bannerHeight->target() != rest)
            m_bannerHeight->setTarget(rest, true);
        // Asked after any new target is set above, so a slide just sent on keeps its fixed height.
        // At rest the height is released and the slot follows its content. A spring that swings
        // below zero is held at 0.
        m_bannerSlot->setAnimatedHeight(
            m_bannerHeight->isMoving() ? std::optional(std::max(0, int(value))) : std::nullopt);
    });
    column->addWidget(m_bannerSlot);
    connect(m_banners, &MainBanners::signatureChanged, this, &MainView::animateBanners);
    m_spacingCheck = new QTimer(this);
    m_spacingCheck->setSingleShot(true);
    // A burst of layout events restarts the timer and ends in one check, made once control is back
    // in the event loop.
    m_spacingCheck->setInterval(0);
    connect(m_spacingCheck, &QTimer::timeout, this, &MainView::fitSpacingUnderBanners);

    m_pageSlot = new QVBoxLayout;
    m_pageSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_pageSlot, 1);
    row->addLayout(column, 1);

    auto *dressing = new DuskWindowModifier(WindowBackdropRole::window, false, shell, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(dressing);

    m_sidebar->installShortcuts(this);
    connect(m_router, &MainRouter::selectionChanged, this, &MainView::showPage);
    showPage(m_router->selection());
}

MainView::~MainView() = default;

MainView *MainView::install(QMainWindow &window, MainViewServices services)
{
    auto *view = new MainView(std::move(services), &window);
    window.setCentralWidget(view);
    window.setMinimumSize(minimumContentSize);
    // The view announced its first title while it was being constructed, before anyone could
    // connect, so that one is set by hand.
    window.setWindowTitle(view->title());
    connect(view, &MainView::titleChanged, &window, &QWidget::setWindowTitle);
    // Owned by the view, so the filter goes away with it.
    window.installEventFilter(new HideOnClose(view));
    return view;
}

QString MainView::title() const
{
    // The global function needs its scope named, since this method hides it.
    return ::title(m_router->selection());
}

bool MainView::isBannerAnimating() const
{
    return m_bannerHeight->isMoving();
}

int MainView::bannerAreaHeight() const
{
    return m_bannerSlot->height();
}

// Swaps the page shown. Pages already built are hidden rather than deleted, so they come back in
// the state they were left in.
void MainView::showPage(MainSection section)
{
    if (m_page)
        m_page->hide();
    QPointer<QWidget> &kept = m_pages[section];
    // Null at the first visit, and again if the page was destroyed in the meantime; either way a
    // page is built.
    const bool built = !kept;
    if (built) {
        // With no factory, or one that returns null for this section, a placeholder takes the
        // slot, so m_page is set from here on.
        QWidget *page = m_services.pages ? m_services.pages(section, *m_router) : nullptr;
        if (!page)
            page = new PagePlaceholder(symbol(section), ::title(section));
        kept = page;
        m_pageSlot->addWidget(page);
    }
    if (m_page)
        m_page->removeEventFilter(this);
    m_page = kept;
    m_page->installEventFilter(this);
    m_page->show();
    m_spacingCheck->start();
    m_header->setTitle(::title(section));
    Q_EMIT titleChanged(::title(section));
    // Put off until the event loop runs, because a page just added has no final scroll range yet.
    if (m_services.previewScroll)
        QTimer::singleShot(0, this, &MainView::scrollForPreview);
    // Sent last and once for each page built, when the page is in place and the titles match it.
    if (built)
        Q_EMIT pageBuilt(section);
}

void MainView::scrollForPreview()
{
    if (!m_page || !m_services.previewScroll)
        return;
    auto *area = qobject_cast<QScrollArea *>(m_page.data());
    // The page may be a scroll area itself or hold one further down; a page with neither is left
    // alone.
    if (!area)
        area = m_page->findChild<QScrollArea *>();
    if (!area)
        return;
    QScrollBar *bar = area->verticalScrollBar();
    // The setting is a fraction of the range: 0.5 on a bar from 0 to 800 scrolls to 400.
    bar->setValue(bar->minimum() +
                  int((bar->maximum() - bar->minimum()) * *m_services.previewScroll));
}

bool MainView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // Not a move: a view scrolling its content moves it.
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // Just asks for a new check; measuring here would catch the page halfway through its
        // layout.
        if (watched == m_page || m_leadWatched.contains(watched))
            m_spacingCheck->start();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Makes up the difference between the wanted space and the depth at which the page's first row
// starts. If the wanted space were 24, a row starting at 16 would get an inset of 8, and one
// starting at 30 would get 0.
void MainView::fitSpacingUnderBanners()
{
    if (!m_page)
        return;
    // Pages start their first row at different depths; under the banners
    // each starts the same space down.
    const PageLayout::FirstShown first = PageLayout::firstShown(*m_page, spacingUnderBanners);
    const int inset = std::max(0, spacingUnderBanners - first.top);
    // setBottomInset() stands first in the condition so that it runs whether or not a slide is
    // under way.
    if (m_bannerSlot->setBottomInset(inset) && m_bannerHeight->isMoving())
        // A slide under way stops at the new height: it was heading short of it.
        m_bannerHeight->setTarget(m_bannerSlot->naturalHeight(m_bannerSlot->width()), false);
    // Chosen again after each check, since another widget may have become the first one shown.
    watchLead(first.widget);
}

void MainView::watchLead(const QWidget *first)
{
    // What moves the page's first thing: it, what holds it, and the page's
    // own rows, one of which may come to stand above it.
    QList<QObject *> watched;
    // Stops below the page itself, which showPage() already watches. A null start leaves just the
    // page's own rows.
    for (const QWidget *up = first; up && up != m_page; up = up->parentWidget())
        watched.append(const_cast<QWidget *>(up));
    for (QWidget *row : m_page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        watched.append(row);
    for (const QPointer<QObject> &old : std::as_const(m_leadWatched)) {
        // Covers widgets of the page shown before as well; those deleted since have become null
        // and are skipped.
        if (old && !watched.contains(old.data()))
            old->removeEventFilter(this);
    }
    m_leadWatched.clear();
    for (QObject *object : watched) {
        // Installing the same filter again does not make it run twice, so objects already watched,
        // or listed twice as both holder and row, need no check.
        object->installEventFilter(this);
        m_leadWatched.append(object);
    }
}

// Slides the slot from its present height to the one the new stack needs. The inset is fitted
// first, as it is part of the target, and the present height is read before the frame is shown or
// hidden.
void MainView::animateBanners()
{
    fitSpacingUnderBanners();
    const int from = m_bannerSlot->height();
    m_bannerFrame->setVisible(!m_banners->banners().isEmpty());
    // Measured now, not at the next layout pass: the stack was just rebuilt.
    m_banners->layout()->invalidate();
    m_bannerFrame->layout()->invalidate();
    const int to = m_bannerSlot->naturalHeight(m_bannerSlot->width());
    // Without a fixed height the spring's handler does not take the jump to the starting height
    // for a slide and send it on to the resting height.
    m_bannerSlot->setAnimatedHeight(std::nullopt);
    // Nobody would see the slide, motion is unwanted, or there is no distance to cover: the spring
    // is set straight to the end.
    if (!isVisible() || m_environment->reduceMotion() || from == to) {
        m_bannerHeight->setTarget(to, false);
        return;
    }
    m_bannerHeight->setTarget(from, false);
    // Fixed after the jump, because the handler releases the height while the spring is at rest,
    // and before the slide, so the slot does not flash at its full height.
    m_bannerSlot->setAnimatedHeight(from);
    m_bannerHeight->setTarget(to, true);
}

void MainView::applyEnvironment()
{
    m_environment->setWindowBackgroundStyle(m_services.settings.windowBackground());
    m_environment->setWindowTone(m_services.settings.windowTone());
}

void MainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Asked again at each show, so the banners can reflect permissions changed while the window
    // was hidden.
    m_services.permissions.refresh();
}
