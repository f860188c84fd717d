#pragma once

#include "UI/Main/MainBanners.h"
#include "UI/Main/MainSection.h"
#include "UI/Main/SupportCard.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AccessibilityWatcher;
class BannerSlot;
class QTimer;
class MainColumnFrame;
class AppSettings;
class GlassEnvironment;
class GlassLabel;
class LocalModelStore;
class MainRouter;
class MainSidebar;
class OldAppDetector;
class Permissions;
class QMainWindow;
class QVBoxLayout;
class SelectedSection;
class SpringValue;

// What the main window's content works with; every object must outlive the
// view. The window presenter's SelectedSection is the page shown.
struct MainViewServices
{
    using PageFactory = std::function<QWidget *(MainSection, MainRouter &)>;

    AppSettings &settings;
    SelectedSection &selection;
    AccessibilityWatcher &accessibility;
    Permissions &permissions;
    OldAppDetector &oldApps;
    LocalModelStore &modelStore;
    std::function<void()> relaunch;
    SupportCard::OpenUrl openUrl;
    // The page of a section; a section it does not build (null) shows its
    // placeholder. Called anew on every switch.
    PageFactory pages;
    // Design preview: where the page's scroll view starts (0 top, 1 bottom).
    std::optional<double> previewScroll;
    // The store in use is the temporary in-memory one.
    bool storeTemporary = false;
};

// The page title of the main window.
class MainPageHeader : public QWidget
{
    Q_OBJECT

public:
    explicit MainPageHeader(const QString &title, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;

private:
    GlassLabel *m_label;
};

// The main window's content: the sidebar of eight pages and the page column
// with the title, the banners and the page of the selected section. A page
// is built anew each time it is shown. Main thread only.
class MainView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize minimumContentSize{920, 640};
    // From the banners to what the page shows first, on every page.
    static constexpr int spacingUnderBanners = 16;

    explicit MainView(MainViewServices services, QWidget *parent = nullptr);
    ~MainView() override;

    // Fills `window` with a new view: central widget, minimum size, title
    // following the page, hidden (not destroyed) when closed.
    static MainView *install(QMainWindow &window, MainViewServices services);

    MainRouter &router() const { return *m_router; }
    MainSidebar *sidebar() const { return m_sidebar; }
    MainBanners *banners() const { return m_banners; }
    MainPageHeader *header() const { return m_header; }
    QWidget *page() const { return m_page; }
    QString title() const;
    GlassEnvironment *environment() const { return m_environment; }
    // Whether the banner area is still moving to its new height.
    bool isBannerAnimating() const;
    // The height the banner area takes now.
    int bannerAreaHeight() const;

Q_SIGNALS:
    void titleChanged(const QString &title);
    void pageBuilt(MainSection section);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPage(MainSection section);
    void animateBanners();
    void fitSpacingUnderBanners();
    void watchLead(const QWidget *first);
    void applyEnvironment();
    void scrollForPreview();

    MainViewServices m_services;
    MainRouter *m_router;
    GlassEnvironment *m_environment;
    MainSidebar *m_sidebar;
    MainPageHeader *m_header;
    MainBanners *m_banners;
    BannerSlot *m_bannerSlot;
    MainColumnFrame *m_bannerFrame;
    SpringValue *m_bannerHeight;
    QVBoxLayout *m_pageSlot;
    QPointer<QWidget> m_page;
    // Fits the room under the banners to the page once its layout settles.
    QTimer *m_spacingCheck;
    QList<QPointer<QObject>> m_leadWatched;
    // Each page is built the first time it is shown and kept, hidden,
    // while another shows: a switch back only shows it.
    QMap<MainSection, QPointer<QWidget>> m_pages;
};
