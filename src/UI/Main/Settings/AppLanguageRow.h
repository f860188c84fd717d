#pragma once

#include "App/Base/AppLanguage.h"
#include "UI/Main/Settings/SettingsPageServices.h"

#include <QWidget>

#include <functional>

class GlassButton;
class GlassMenuValue;
class QActionGroup;
class ToolStatusLine;

// The interface language: as the system, Polish or English. The choice is
// stored at once and takes effect at the next launch; while it differs from
// the running language a notice offers the relaunch.
class AppLanguageRow : public QWidget
{
    Q_OBJECT

public:
    AppLanguageRow(AppLanguageServices services, std::function<void()> relaunch,
                   QWidget *parent = nullptr);

    static QString notice(bool recording);

    AppLanguage choice() const { return m_choice; }
    void choose(AppLanguage language);
    GlassMenuValue *menuValue() const { return m_value; }
    // Hidden while no relaunch is needed.
    QWidget *noticeRow() const { return m_noticeRow; }
    ToolStatusLine *noticeLine() const { return m_notice; }
    GlassButton *relaunchButton() const { return m_relaunch; }

private:
    QString systemCode() const;
    void sync();

    AppLanguageServices m_services;
    std::function<void()> m_relaunchApp;
    AppLanguage m_choice;
    GlassMenuValue *m_value;
    QActionGroup *m_group;
    QWidget *m_noticeRow;
    ToolStatusLine *m_notice;
    GlassButton *m_relaunch;
};
