#pragma once

#include "UI/Main/Settings/SettingsPageServices.h"

#include <QWidget>

class GlassButton;
class GlassRow;
class GlassToggleRow;

// The version, a check on request and the automatic-check switch of the
// update checker; one notice row where this build has no update feed.
class UpdatesRow : public QWidget
{
    Q_OBJECT

public:
    explicit UpdatesRow(UpdatesService service, QWidget *parent = nullptr);

    static bool checkEnabled(const UpdatesState &state);

    GlassRow *versionRow() const { return m_versionRow; }
    // Null in a build without updates.
    GlassButton *checkButton() const { return m_check; }
    GlassToggleRow *automaticRow() const { return m_automatic; }

private:
    void sync();

    UpdatesService m_service;
    GlassRow *m_versionRow;
    GlassButton *m_check = nullptr;
    GlassToggleRow *m_automatic = nullptr;
};
