#pragma once

#include "Output/AppIdentity.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppSettings;
class FlowFrame;
class FlowLayout;
class GlassButton;
class QListWidget;
class ToolChip;
class ToolSearchField;

// The installed applications to choose from: a search field over the list,
// several can be picked at once; "Wyklucz" confirms. A sheet inside the
// window, as tall as its rows up to `mostRowsShown`, then the list scrolls.
class ExcludedAppPicker : public QDialog
{
    Q_OBJECT

public:
    static constexpr int mostRowsShown = 10;
    static constexpr int sheetWidth = 420;

    ExcludedAppPicker(QList<AppIdentity::Identity> applications, QWidget *parent = nullptr);

    // The ids picked, in the list's order.
    QStringList picked() const;
    QListWidget *list() const { return m_list; }
    ToolSearchField *search() const { return m_search; }
    GlassButton *confirmButton() const { return m_confirm; }

private:
    void filter(const QString &text);
    // The list as tall as its rows (one at least, `mostRowsShown` at most).
    void fitList();

    QListWidget *m_list;
    ToolSearchField *m_search;
    GlassButton *m_confirm;
};

// The applications whose edits learning never reads ("learning.excludedApps"):
// a button that picks installed applications and a chip per id, removable.
// An id is the application's desktop identity, as the edit watcher names
// the front window's application; an id no installed entry has is shown
// as it is.
class ExcludedAppsRow : public QWidget
{
    Q_OBJECT

public:
    // `applications` lists what is installed now, names in the interface
    // language; read on every redraw.
    using Applications = std::function<QList<AppIdentity::Identity>()>;

    ExcludedAppsRow(AppSettings &settings, Applications applications, QWidget *parent = nullptr);

    // `current` with the `picked` ids not yet in it appended, in order.
    static QStringList added(const QStringList &current, const QStringList &picked);
    static QString chipText(const QString &id, const QList<AppIdentity::Identity> &installed);

    void pickApp();
    void remove(const QString &id);
    GlassButton *addButton() const { return m_add; }
    QWidget *chipArea() const;
    QList<ToolChip *> chips() const;
    // The open picker, if any.
    ExcludedAppPicker *picker() const { return m_picker; }

private:
    void sync();

    AppSettings &m_settings;
    Applications m_applications;
    GlassButton *m_add;
    FlowLayout *m_flow;
    FlowFrame *m_chipArea;
    QPointer<ExcludedAppPicker> m_picker;
};
