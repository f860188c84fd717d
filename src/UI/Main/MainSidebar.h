#pragma once

#include "UI/Main/MainSection.h"
#include "UI/Main/SupportCard.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

class AppSettings;
class GlassLabel;
class GlassPlainButton;
class MainRouter;
class QAction;
class QMenu;
class QVBoxLayout;
class SpringValue;

// One page of the sidebar: symbol and title, the hover fill when not
// selected. The selection pill is drawn by the column behind the items.
class SidebarItem : public QAbstractButton
{
    Q_OBJECT

public:
    SidebarItem(MainSection section, QWidget *parent = nullptr);

    MainSection section() const { return m_section; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    MainSection m_section;
    bool m_selected = false;
    bool m_hovered = false;
};

// The column of the eight items. Holds the keyboard focus for the arrow
// keys and draws the one selection pill, which slides between items.
class SidebarItemColumn : public QWidget
{
    Q_OBJECT

public:
    SidebarItemColumn(MainRouter &router, QWidget *parent = nullptr);

    const QList<SidebarItem *> &items() const { return m_items; }
    // The pill's rectangle now (it may be moving).
    QRectF pillRect() const;
    bool isPillMoving() const;
    void select(MainSection section);
    void move(int step);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(MainSection section, bool animated);
    // While the column holds the focus, assistive technologies are told
    // that the selected item has it, so that they name the page the arrow
    // keys move to.
    void announceSelected();
    int position(MainSection section) const;

    MainRouter &m_router;
    QList<SidebarItem *> m_items;
    // Where the pill is along the items: 0 the first, 1 the second, ...
    SpringValue *m_pillPosition;
};

// The fixed column at the window's leading edge: wordmark, pages, support
// card and footer on a translucent backdrop with a trailing hairline.
class MainSidebar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 228;

    // `settings` and `router` must outlive the sidebar. `window` receives
    // the Ctrl+1...Ctrl+8 shortcuts (any focus inside it).
    MainSidebar(AppSettings &settings, MainRouter &router, SupportCard::OpenUrl openUrl,
                QWidget *parent = nullptr);
    // Installs Ctrl+1...Ctrl+8 on `window`.
    void installShortcuts(QWidget *window);

    // The page one step along, stopping at both ends.
    static MainSection moved(MainSection from, int step);
    // The application's short version, "?" when it has none.
    static QString version();
    // The abyss film's opacity for a panel smoke of 0...50 percent.
    static double smokeOpacity(int panelSmoke);
    // The web site's home page in `languageCode`.
    static QUrl siteURL(const QString &languageCode);

    SidebarItemColumn *column() const { return m_column; }
    SupportCard *supportCard() const { return m_card; }
    GlassLabel *versionLabel() const { return m_version; }
    QAbstractButton *siteLink() const { return m_link; }

    // The application's commands in a menu at the footer, for desktops that
    // show no tray to hold them; none hides the menu's button.
    void setFooterActions(const QList<QAction *> &actions);
    QAbstractButton *footerMenuButton() const;
    QMenu *footerMenu() const { return m_footerMenu; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildCard();

    AppSettings &m_settings;
    MainRouter &m_router;
    SupportCard::OpenUrl m_openUrl;
    SidebarItemColumn *m_column;
    QVBoxLayout *m_cardSlot;
    QPointer<SupportCard> m_card;
    GlassLabel *m_version;
    QAbstractButton *m_link;
    GlassPlainButton *m_menuButton;
    QMenu *m_footerMenu;
};
