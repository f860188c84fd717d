#pragma once

#include "UI/Main/MainSection.h"

#include <QObject>

// The page the main window shows. One lives as long as the process, owned
// by whoever presents the window; it starts on the dashboard and is not
// stored between launches. Main thread only.
class SelectedSection : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    MainSection value() const { return m_value; }
    // Stores and notifies only when `section` differs from the page shown.
    void setValue(MainSection section);

Q_SIGNALS:
    void changed(MainSection section);

private:
    MainSection m_value = MainSection::pulpit;
};

// The handle through which views inside the main window read and switch the
// page. Holds no page of its own: any number of routers over one
// SelectedSection see the same page. Main thread only.
class MainRouter : public QObject
{
    Q_OBJECT

public:
    // `selection` must outlive the router.
    explicit MainRouter(SelectedSection &selection, QObject *parent = nullptr);

    MainSection selection() const { return m_selection.value(); }
    void setSelection(MainSection section) { m_selection.setValue(section); }
    void select(MainSection section) { setSelection(section); }

Q_SIGNALS:
    void selectionChanged(MainSection section);

private:
    SelectedSection &m_selection;
};
