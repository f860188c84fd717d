/*
 * Stores the selected page and relays its changes through each router over it; selecting the same
 * page again signals nothing.
 */
#include "UI/Main/MainRouter.h"

void SelectedSection::setValue(MainSection section)
{
    if (section == m_value)
        return;
    m_value = section;
    Q_EMIT changed(section);
}

MainRouter::MainRouter(SelectedSection &selection, QObject *parent)
    : QObject(parent)
    , m_selection(selection)
{
    connect(&m_selection, &SelectedSection::changed, this, &MainRouter::selectionChanged);
}
