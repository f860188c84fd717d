#pragma once

#include "Enhancement/AIMode.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>

class GlassIconBadge;
class GlassLabel;
class QHBoxLayout;
class QMenu;
class QVBoxLayout;
class SpringValue;

// One row of the AI modes list: symbol, name, kind and limit, the mark of
// the active mode, and the mode's actions in the "Więcej" menu and the
// context menu. The row keeps no data: the panel hands it the mode, the
// flags and the actions.
class AIModeRow : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> activate;
        std::function<void()> edit;
        std::function<void()> duplicate;
        std::function<void()> moveUp;
        std::function<void()> moveDown;
        std::function<void()> remove;
    };

    struct Flags
    {
        bool isActive = false;
        bool canMoveUp = false;
        bool canMoveDown = false;
        bool canDelete = false;
        bool operator==(const Flags &) const = default;
    };

    // One entry of the row's menus; a separator has no title.
    struct MenuItem
    {
        QString title;
        QString symbol;
        std::function<void()> action;
        bool enabled = true;
        bool destructive = false;
        bool isSeparator() const { return title.isEmpty(); }
    };

    AIModeRow(const AIMode &mode, Flags flags, Actions actions, QWidget *parent = nullptr);

    // Shows another state of the same row (hover is kept).
    void setState(const AIMode &mode, Flags flags, Actions actions);

    const AIMode &mode() const { return m_mode; }
    Flags flags() const { return m_flags; }
    bool isHovered() const { return m_hovered; }
    QList<MenuItem> menuItems() const;
    QAbstractButton *activateButton() const { return m_activate; }
    QAbstractButton *moreButton() const { return m_more; }
    GlassLabel *nameLabel() const { return m_name; }
    GlassLabel *limitLabel() const { return m_limit; }
    // The kind badge, null when the name repeats the kind.
    QWidget *kindBadge() const { return m_badge; }
    // The trailing mark: "checkmark.circle.fill" active, "circle" hovered,
    // empty otherwise.
    QString markSymbol() const;

    // A menu with the items, owned by `parent`.
    static QMenu *makeMenu(const QList<MenuItem> &items, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void refresh();
    void showMenu(const QPoint &globalPosition);

    AIMode m_mode;
    Flags m_flags;
    Actions m_actions;
    bool m_hovered = false;
    SpringValue *m_active;
    SpringValue *m_hover;
    QAbstractButton *m_activate;
    QHBoxLayout *m_content;
    GlassIconBadge *m_icon = nullptr;
    GlassLabel *m_name;
    QHBoxLayout *m_details;
    QWidget *m_badge = nullptr;
    GlassLabel *m_limit;
    QWidget *m_mark;
    QAbstractButton *m_more;
};
