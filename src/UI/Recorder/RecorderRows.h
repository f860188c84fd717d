#pragma once

#include "UI/Recorder/RecorderWidgetControls.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

#include <functional>

class GlassLabel;
class GlassRowValue;
class GlassSwitch;
class QMenu;

// A compact 34-point row of the expanded recorder: symbol, title with an
// optional subtitle, and a trailing control that is sized first.
class RecorderRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 34;

    RecorderRow(const QString &title, std::optional<QString> subtitle, const QString &systemImage,
                QWidget *trailing, QWidget *parent = nullptr);

    void setSubtitle(std::optional<QString> subtitle);
    GlassLabel *titleLabel() const { return m_title; }
    GlassLabel *subtitleLabel() const { return m_subtitle; }
    QWidget *trailing() const { return m_trailing; }

private:
    GlassLabel *m_title;
    GlassLabel *m_subtitle;
    QWidget *m_trailing;
};

// A row whose trailing control is a compact switch.
class RecorderToggleRow : public RecorderRow
{
    Q_OBJECT
public:
    RecorderToggleRow(const QString &title, const QString &systemImage, std::function<bool()> read,
                      std::function<void(bool)> write, QWidget *parent = nullptr);

    GlassSwitch *toggle() const { return m_switch; }
    // Reads the bound value again.
    void refresh();

private:
    GlassSwitch *m_switch;
    std::function<bool()> m_read;
    bool m_refreshing = false;
};

// A menu entry that runs a closure when chosen.
class RecorderClosureMenuItem : public QAction
{
    Q_OBJECT
public:
    RecorderClosureMenuItem(const QString &title, std::function<void()> handler,
                            QObject *parent = nullptr);
    void fire();

private:
    std::function<void()> m_handler;
};

// The trailing value of a setting row: the current value with a down
// chevron; a click pops up a fresh dark menu of `items` at the pointer and
// reports through `setMenuOpen` while it is open. Main thread only.
class RecorderMenuValue : public QAbstractButton
{
    Q_OBJECT
public:
    using Items = std::function<QList<RecorderMenuItem>()>;

    RecorderMenuValue(const QString &label, Items items, std::function<void(bool)> setMenuOpen,
                      QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const;

    // The menu as the next click would show it (without showing it).
    static std::unique_ptr<QMenu> buildMenu(const QList<RecorderMenuItem> &items);
    // Pops the menu up at the pointer and returns when it closes.
    void present();

    // Called with each menu right after it is shown (tests close it).
    static inline std::function<void(QMenu &)> menuShown;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    GlassRowValue *m_label;
    Items m_items;
    std::function<void(bool)> m_setMenuOpen;
};
